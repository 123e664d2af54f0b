#pragma once
// The forgotten-password page: continuing prepares the mail with a link to choose a new one.
#include "app/account/PopupLiteRegPage.h"

namespace Obrin::QELWorld {

class ForgotPasswordPage : public LiteRegPage {
public:
    std::string Email() const { return TextOf(_emailField); }
    // Only the message for the e-mail field, without suggestions.
    void SubmitFailed(const FailureDetails& pDetails) override;

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    bool ChecksPass() override { return NoneInError({&_emailField}); }

private:
    Engine::Weak<QelInputField> _emailField;
};

}  // namespace Obrin::QELWorld
