/*
 * Runs a two-state dialog around one prepared request. ExitStasis binds the buttons, takes the
 * EmailResetToken from the request body and starts in the verify state. There Continue calls Send;
 * an accepted request moves the popup to the check state, where Continue closes it and Resend is
 * shown. Requests go out through the mediator and return to HandleEmailSent, with _sending holding
 * back a second one in between.
 */
#include "app/account/PopupEmailResetConfirm.h"

#include "app/account/EmailResetToken.h"
#include "app/account/PopupEmailResetConfirmMediator.h"
#include "app/frame/Constants.h"
#include "app/frame/Mediator.h"
#include "app/frame/PopupToken.h"
#include "app/ui/WebViewHandler.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {

namespace {

void EmailPopupSetText(const Engine::Weak<Engine::Text>& pText, const std::string& pValue) {
    if (Engine::Text* text = pText.Get()) text->SetText(pValue);
}

}  // namespace

void PopupEmailResetConfirm::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_termsButton", _termsButton);
    pBinder.Bind("_policyButton", _policyButton);
    pBinder.Bind("_titleText", _titleText);
    pBinder.Bind("_emailText", _emailText);
    pBinder.Bind("_detailsText", _detailsText);
    pBinder.Bind("_buttonClose", _buttonClose);
    pBinder.Bind("_buttonContinue", _buttonContinue);
    pBinder.Bind("_buttonResend", _buttonResend);
}

std::shared_ptr<PopupMediator> PopupEmailResetConfirm::CreateMediator() {
    return Mediator::Create<PopupEmailResetConfirmMediator>(CreateMediatorName(), this);
}

PopupEmailResetConfirmMediator* PopupEmailResetConfirm::EmailMediator() const {
    // Gives null when there is no mediator or it has another type, so callers must check the
    // result.
    return dynamic_cast<PopupEmailResetConfirmMediator*>(_mediator.get());
}

void PopupEmailResetConfirm::ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) {
    Popup::ExitStasis(std::move(pToken), pBlackout);
    // A request may still have been under way when the popup was last put away; its flag must not
    // block Send in this opening.
    _sending = false;
    Bind();
    std::shared_ptr<PopupToken> token = Token();
    // Without a token _data is null: the address label is emptied and Send does nothing.
    _data = token ? token->RequestBody.As<EmailResetToken>() : nullptr;
    EmailPopupSetText(_emailText, _data ? _data->Email : "");
    SetToVerifyState();
}

void PopupEmailResetConfirm::SetToVerifyState() {
    _verifyPromptFirst = true;
    EmailPopupSetText(_titleText, VERIFY_TITLE);
    EmailPopupSetText(_detailsText, VERIFY_DETAILS);
    // There is nothing to send again until a first request has been accepted.
    if (Engine::Button* resend = _buttonResend.Get()) resend->gameObject()->SetActive(false);
}

void PopupEmailResetConfirm::SetToCheckState() {
    _verifyPromptFirst = false;
    EmailPopupSetText(_titleText, CHECK_TITLE);
    EmailPopupSetText(_detailsText, CHECK_DETAILS);
    if (Engine::Button* resend = _buttonResend.Get()) resend->gameObject()->SetActive(true);
}

void PopupEmailResetConfirm::TapSound() {
    if (_mediator) _mediator->PlaySound(Constants::Audio::BUTTON_TAP, BundleType::Audio, 1, 1, false);
}

void PopupEmailResetConfirm::OnContinue() {
    TapSound();
    // The one button has two meanings: it sends in the verify state and closes in the check state.
    if (_verifyPromptFirst)
        Send();
    else
        RequestClose();
}

void PopupEmailResetConfirm::OnResend() {
    TapSound();
    Send();
}

void PopupEmailResetConfirm::Send() {
    // Without a prepared request there is nothing to send; a second tap while one is on its way
    // would send the mail twice.
    PopupEmailResetConfirmMediator* mediator = EmailMediator();
    if (!_data || !mediator || _sending) return;
    Engine::Weak<PopupEmailResetConfirm> self(this);
    // SendEmail returns false when it started nothing, which leaves the flag clear so that a later
    // tap can try again. The weak reference lets a late reply pass without effect once the popup
    // is gone.
    _sending = mediator->SendEmail(*_data, [self](bool pAccepted, const ApiData& pData) {
        if (PopupEmailResetConfirm* popup = self.Get()) popup->HandleEmailSent(pAccepted, pData);
    });
}

void PopupEmailResetConfirm::HandleEmailSent(bool pAccepted, const ApiData& pData) {
    // Cleared on success and on failure alike, since both Resend and a repeated Continue go
    // through the check in Send.
    _sending = false;
    if (pAccepted) {
        SetToCheckState();
        return;
    }
    if (PopupEmailResetConfirmMediator* mediator = EmailMediator()) mediator->ShowError(pData);
}

void PopupEmailResetConfirm::OnClose() {
    TapSound();
    RequestClose();
}

void PopupEmailResetConfirm::OpenPage(const std::string& pAddress) {
    TapSound();
    if (WebViewHandler* pages = WebViewHandler::Instance()) pages->OpenURL(pAddress);
}

void PopupEmailResetConfirm::OnTerms() { OpenPage(Constants::TERMS_URL()); }
void PopupEmailResetConfirm::OnPolicy() { OpenPage(Constants::PRIVACY_URL()); }

void PopupEmailResetConfirm::Bind() {
    // The old listeners must be released while their entries still exist; assigning the new list
    // first would lose them.
    Unbind();
    // The entries point at this popup's own button members, so the list must not outlive the
    // popup.
    _bindings = {{&_buttonContinue, &PopupEmailResetConfirm::OnContinue},
                 {&_buttonClose, &PopupEmailResetConfirm::OnClose},
                 {&_buttonResend, &PopupEmailResetConfirm::OnResend},
                 {&_termsButton, &PopupEmailResetConfirm::OnTerms},
                 {&_policyButton, &PopupEmailResetConfirm::OnPolicy}};
    QELWorld::BindButtons(this, _bindings);
}

void PopupEmailResetConfirm::Unbind() {
    QELWorld::UnbindButtons(_bindings);
    _bindings.clear();
}

void PopupEmailResetConfirm::RequestClose() {
    // Taps that arrive while the popup is closing no longer reach the handlers.
    Unbind();
    Popup::RequestClose();
}

void PopupEmailResetConfirm::EnterStasis() {
    Unbind();
    // Drops this popup's hold on the request, so that data from one opening does not stay with a
    // popup in stasis.
    _data.reset();
    Popup::EnterStasis();
}

void PopupEmailResetConfirm::OnDestroy() {
    Unbind();
    Popup::OnDestroy();
}

}  // namespace Obrin::QELWorld
