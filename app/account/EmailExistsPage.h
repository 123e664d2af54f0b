#pragma once
// The page for an e-mail address that has an account without a password: continuing prepares
// the mail with a link to create one.
#include "app/account/PopupLiteRegPage.h"

namespace Obrin::QELWorld {

class EmailExistsPage : public LiteRegPage {
public:
    std::string Email() const { return TextOf(_emailField); }
    // An empty address leaves the field as it is.
    void SetEmail(const std::string& pEmail);
    // Only the message for the e-mail field, without suggestions.
    void SubmitFailed(const FailureDetails& pDetails) override;

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    bool ChecksPass() override { return NoneInError({&_emailField}); }

private:
    Engine::Weak<QelInputField> _emailField;
};

// Shared by the two one-field pages: clears the field and shows the service's message for it
// when there is one.
void ShowOwnFieldFailure(QelInputField* pField, const FailureDetails& pDetails);

}  // namespace Obrin::QELWorld
