#pragma once
// The sign-up page: first and last name, e-mail and password. When the service asks for the
// e-mail to be verified it first asks the member to confirm the address (the password hidden,
// the names fixed); a confirmed address that differs from the first one asks for the password
// again before the sign-up is sent with it.
#include "app/account/PopupLiteRegPage.h"

namespace Engine {
class Text;
}

namespace Obrin::QELWorld {

class SignUpPage : public LiteRegPage {
public:
    enum class ConfirmationState { NONE = 0, CONFIRM_EMAIL = 1, CONFIRM_PASS = 2 };

    static constexpr const char* CONFIRM_EMAIL_TITLE = "Confirm Email";
    static constexpr const char* CONFIRM_EMAIL_DESCRIPTION =
        "Please confirm your email to continue with the registration process.";
    static constexpr const char* RE_ENTER_TITLE = "Re-Enter Password";
    static constexpr const char* RE_ENTER_DESCRIPTION = "Please enter your password to complete the registration process.";
    static constexpr const char* EMAILS_DIFFER = "Emails do not match.";

    std::string FirstName() const { return TextOf(_firstNameField); }
    std::string LastName() const { return TextOf(_lastNameField); }
    std::string Email() const { return TextOf(_emailField); }
    std::string ConfirmEmail() const { return TextOf(_confirmEmailField); }
    std::string Password() const { return TextOf(_passwordField); }
    ConfirmationState GetState() const { return _state; }

    void PSTSUPFailure();
    void ReEnterPassword();
    void ForceEmailErrors();
    void SaveInput();

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    bool ChecksPass() override;
    void OnSuggestion(FieldCodes::FieldCode pCode, const SuggestionData& pData) override;

private:
    static void SetShown(const Engine::Weak<QelInputField>& pField, bool pShown);
    static void SetEditable(const Engine::Weak<QelInputField>& pField, bool pEditable);
    void SetTexts(const char* pTitle, const char* pDescription);

    Engine::Weak<QelInputField> _firstNameField, _lastNameField, _emailField, _confirmEmailField, _passwordField;
    Engine::Weak<Engine::Text> _title, _description;
    ConfirmationState _state = ConfirmationState::NONE;
};

}  // namespace Obrin::QELWorld
