#pragma once
// The sign-in page: e-mail and password, the forgotten-password link. A refused sign-in turns
// off the sign-in at start before the service's messages go on the fields; an accepted one keeps
// the credentials for the next start.
#include "app/account/PopupLiteRegPage.h"

namespace Obrin::QELWorld {

class SignInPage : public LiteRegPage {
public:
    Engine::UiEvent<>& PasswordForgotten() { return _passwordForgotten; }

    std::string Email() const { return TextOf(_emailField); }
    std::string Password() const { return TextOf(_passwordField); }
    void SaveInput();
    void SubmitFailed(const FailureDetails& pDetails) override;

    void Hook() override;
    void Unhook() override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    bool ChecksPass() override;
    void OnSuggestion(FieldCodes::FieldCode pCode, const SuggestionData& pData) override;
    void OnDestroy() override;

private:
    Engine::Weak<QelInputField> _emailField, _passwordField;
    Engine::Weak<Engine::Button> _forgetPWButton;
    Engine::UiEvent<> _passwordForgotten;
    int _forgetListener = 0;
};

}  // namespace Obrin::QELWorld
