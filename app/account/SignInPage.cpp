/*
 * Connects the sign-in form's fields to the shared registration-page flow and turns a tap on the
 * password link into an event of its own. The link's listener lives between Hook and Unhook, while
 * subscribers to the event stay until the page is destroyed.
 */
#include "app/account/SignInPage.h"

#include "app/api/StoredCredentials.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"

namespace Obrin::QELWorld {

void SignInPage::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_emailField", _emailField);
    pBinder.Bind("_passwordField", _passwordField);
    pBinder.Bind("_submitButton", _submitButton);
    pBinder.Bind("_forgetPWButton", _forgetPWButton);
}

void SignInPage::Hook() {
    LiteRegPage::Hook();
    // Only the latest listener id is kept, so a Hook needs its Unhook before the next one.
    if (Engine::Button* button = _forgetPWButton.Get())
        _forgetListener = button->onClick().AddListener([this] { _passwordForgotten.Invoke(); });
}

void SignInPage::Unhook() {
    if (Engine::Button* button = _forgetPWButton.Get(); button && _forgetListener)
        button->onClick().RemoveListener(_forgetListener);
    // Zero stands for no listener, so a repeated Unhook removes nothing.
    _forgetListener = 0;
    LiteRegPage::Unhook();
}

void SignInPage::OnDestroy() {
    _passwordForgotten.RemoveAllListeners();
    LiteRegPage::OnDestroy();
}

bool SignInPage::ChecksPass() { return NoneInError({&_emailField, &_passwordField}); }

void SignInPage::OnSuggestion(FieldCodes::FieldCode, const SuggestionData& pData) {
    TakeEmailSuggestion(_emailField, pData);
}

void SignInPage::SubmitFailed(const FailureDetails& pDetails) {
    StoredCredentials::SetSignInAtStart(false);
    LiteRegPage::SubmitFailed(pDetails);
}

void SignInPage::SaveInput() { StoredCredentials::Save(Email(), Password()); }

}  // namespace Obrin::QELWorld
