/*
 * Runs the account dialog as a small state machine: _mode names the page on show, and the state
 * methods change it, hide the other pages and show one. ExitStasis wires the listeners and picks
 * the first page from the token. A page's submit event then reaches OnInfoSubmitted, which reads
 * the page for the current mode and passes its values to the mediator. The mediator answers
 * through SubmitFailed, SubmitSuccess or another state change. The closing routes here end in
 * RequestClose, which acts once per opening.
 */
#include "app/account/PopupLiteReg.h"

#include "app/account/EmailExistsPage.h"
#include "app/account/ForgotPasswordPage.h"
#include "app/account/MiniRegUserPage.h"
#include "app/account/PopupLiteRegMediator.h"
#include "app/account/SignInPage.h"
#include "app/account/SignUpPage.h"
#include "app/frame/Constants.h"
#include "app/frame/Mediator.h"
#include "app/frame/RegistrationAccess.h"
#include "app/messages/ApiConstants.h"
#include "app/ui/WebViewHandler.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {

// Returns a reference to the shared path, so an opener sets it by assigning to the result, and
// Track reads the value current at that moment.
std::string& PopupLiteReg::ACCESS_PATH() { return RegistrationAccess::LiteRegPath; }

void PopupLiteReg::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_closeButton", _closeButton);
    pBinder.Bind("_signInButton", _signInButton);
    pBinder.Bind("_signInText", _signInText);
    pBinder.Bind("_signInImage", _signInImage);
    pBinder.Bind("_signUpButton", _signUpButton);
    pBinder.Bind("_signUpText", _signUpText);
    pBinder.Bind("_signUpImage", _signUpImage);
    pBinder.Bind("_signUpPage", _signUpPage);
    pBinder.Bind("_signInPage", _signInPage);
    pBinder.Bind("_emailExistsPage", _emailExistsPage);
    pBinder.Bind("_forgotPasswordPage", _forgotPasswordPage);
    pBinder.Bind("_miniRegUserPage", _miniRegUserPage);
    pBinder.Bind("_privacyPolicyButton", _privacyPolicyButton);
    pBinder.Bind("_termsOfUseButton", _termsOfUseButton);
    pBinder.Bind("_doNotSellButton", _doNotSellButton);
}

std::shared_ptr<PopupMediator> PopupLiteReg::CreateMediator() {
    return Mediator::Create<PopupLiteRegMediator>(CreateMediatorName(), this);
}

PopupLiteRegMediator* PopupLiteReg::LiteRegMediator() const {
    return dynamic_cast<PopupLiteRegMediator*>(_mediator.get());
}

SignInPage* PopupLiteReg::GetSignInPage() const { return _signInPage.Get(); }
SignUpPage* PopupLiteReg::GetSignUpPage() const { return _signUpPage.Get(); }
EmailExistsPage* PopupLiteReg::GetEmailExistsPage() const { return _emailExistsPage.Get(); }
ForgotPasswordPage* PopupLiteReg::GetForgotPasswordPage() const { return _forgotPasswordPage.Get(); }
MiniRegUserPage* PopupLiteReg::GetMiniRegUserPage() const { return _miniRegUserPage.Get(); }

// Leaves out pages whose weak reference is empty, so loops over the result can use the pointers
// without a test. The raw pointers do not keep a page alive.
std::vector<LiteRegPage*> PopupLiteReg::Pages() const {
    std::vector<LiteRegPage*> pages;
    for (LiteRegPage* page : std::initializer_list<LiteRegPage*>{_signUpPage.Get(), _signInPage.Get(), _emailExistsPage.Get(),
                                                                  _forgotPasswordPage.Get(), _miniRegUserPage.Get()})
        if (page) pages.push_back(page);
    return pages;
}

LiteRegPage* PopupLiteReg::CurrentPage() const {
    switch (_mode) {
        case LiteRegState::SignUp: return _signUpPage.Get();
        case LiteRegState::SignIn: return _signInPage.Get();
        case LiteRegState::EmailExists: return _emailExistsPage.Get();
        case LiteRegState::ForgotPassword: return _forgotPasswordPage.Get();
        case LiteRegState::MiniRegPatch: return _miniRegUserPage.Get();
        case LiteRegState::None: break;
    }
    return nullptr;
}

// ---- opening and closing ----

void PopupLiteReg::ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) {
    // The token is moved away here, so from now on it is read through Token().
    Popup::ExitStasis(std::move(pToken), pBlackout);
    _closing = false;
    Hook();
    // A reused popup chooses its first page again.
    _mode = LiteRegState::None;
    // A token of another type casts to null and counts as None, which falls to the default and
    // opens the sign-in page. Resetting _mode first matters, since each state method returns at
    // once when its mode is already set.
    auto token = std::dynamic_pointer_cast<PopupLiteRegToken>(Token());
    switch (token ? token->state : LiteRegState::None) {
        case LiteRegState::SignUp: OnSignUpSelected(); break;
        case LiteRegState::EmailExists: SetToEmailExistsState(""); break;
        case LiteRegState::ForgotPassword: SetToForgottenEmailState(); break;
        case LiteRegState::MiniRegPatch: SetToMiniRegPatchState(); break;
        default: OnSignInSelected(); break;
    }
}

void PopupLiteReg::Hook() {
    // Dropping old listeners first keeps a repeated Hook from registering twice, which would send
    // each submit twice.
    Unhook();
    for (LiteRegPage* page : Pages()) {
        page->Hook();
        // The pages share one handler, which goes by _mode and not by the page that fired.
        _pageListeners.emplace_back(page, page->InfoSubmitted().AddListener([this] { OnInfoSubmitted(); }));
    }
    if (SignInPage* signIn = _signInPage.Get())
        _forgottenListener = signIn->PasswordForgotten().AddListener([this] { SetToForgottenEmailState(); });
    _bindings = {{&_signInButton, &PopupLiteReg::OnSignInSelected}, {&_signUpButton, &PopupLiteReg::OnSignUpSelected},
                 {&_closeButton, &PopupLiteReg::OnCloseButton},     {&_privacyPolicyButton, &PopupLiteReg::OnPrivacy},
                 {&_termsOfUseButton, &PopupLiteReg::OnTerms},       {&_doNotSellButton, &PopupLiteReg::OnDoNotSell}};
    QELWorld::BindButtons(this, _bindings);
}

// Can run repeatedly, as when RequestClose is followed by EnterStasis: after the first pass the
// lists are empty and the listener id is 0, so nothing is removed twice.
void PopupLiteReg::Unhook() {
    for (auto& [page, listener] : _pageListeners) {
        page->InfoSubmitted().RemoveListener(listener);
        page->Unhook();
    }
    _pageListeners.clear();
    if (SignInPage* signIn = _signInPage.Get(); signIn && _forgottenListener)
        signIn->PasswordForgotten().RemoveListener(_forgottenListener);
    _forgottenListener = 0;
    QELWorld::UnbindButtons(_bindings);
    _bindings.clear();
}

void PopupLiteReg::EnterStasis() {
    Unhook();
    Popup::EnterStasis();
}

void PopupLiteReg::OnDestroy() {
    // The pages go with the popup; their listeners are theirs to drop.
    _pageListeners.clear();
    // With the list emptied, this call skips the raw page pointers, which may no longer point to
    // live pages; the sign-in page is reached through its weak reference instead.
    Unhook();
    Popup::OnDestroy();
}

// ---- states ----

void PopupLiteReg::TapSound() {
    if (_mediator) _mediator->PlaySound(Constants::Audio::BUTTON_TAP, BundleType::Audio, 1, 1, false);
}

void PopupLiteReg::Track(const std::string& pEvent, bool pWithPath) {
    if (!_mediator) return;
    if (pWithPath)
        _mediator->TrackEvent(pEvent, {{"Name", ACCESS_PATH()}});
    else
        _mediator->TrackEvent(pEvent);
}

// Also brings both tabs back, because SetToMiniRegPatchState switches them off.
void PopupLiteReg::HideAllPages() {
    for (LiteRegPage* page : Pages()) page->gameObject()->SetActive(false);
    for (auto* tab : {&_signInButton, &_signUpButton})
        if (Engine::Button* button = tab->Get()) button->gameObject()->SetActive(true);
}

// The active tab is grey and the other one orange: with true, sign-in turns grey and sign-up
// orange.
void PopupLiteReg::PaintTabs(bool pSignInActive) {
    const Engine::Color signIn = pSignInActive ? GREY_COLOUR : ORANGE_COLOUR;
    const Engine::Color signUp = pSignInActive ? ORANGE_COLOUR : GREY_COLOUR;
    if (Engine::Text* text = _signInText.Get()) text->SetColor(signIn);
    if (Engine::Image* image = _signInImage.Get()) image->SetColor(signIn);
    if (Engine::Text* text = _signUpText.Get()) text->SetColor(signUp);
    if (Engine::Image* image = _signUpImage.Get()) image->SetColor(signUp);
}

void PopupLiteReg::OnSignUpSelected() {
    // Tapping the tab already open does nothing, so the sound and the shown event are not
    // repeated.
    if (_mode == LiteRegState::SignUp) return;
    _mode = LiteRegState::SignUp;
    TapSound();
    HideAllPages();
    if (SignUpPage* page = _signUpPage.Get()) page->gameObject()->SetActive(true);
    PaintTabs(false);
    Track("MiniRegPlus_Shown", true);
}

void PopupLiteReg::OnSignInSelected() {
    if (_mode == LiteRegState::SignIn) return;
    _mode = LiteRegState::SignIn;
    TapSound();
    HideAllPages();
    if (SignInPage* page = _signInPage.Get()) page->gameObject()->SetActive(true);
    PaintTabs(true);
    Track("SignIn_Shown", true);
}

// Leaves the tab colours as they were. The address is filled in once the page is active; it is
// empty when the popup opens directly in this state.
void PopupLiteReg::SetToEmailExistsState(const std::string& pEmail) {
    if (_mode == LiteRegState::EmailExists) return;
    _mode = LiteRegState::EmailExists;
    Track("Upgrade_SilverUser_ModalPopup", false);
    HideAllPages();
    if (EmailExistsPage* page = _emailExistsPage.Get()) {
        page->gameObject()->SetActive(true);
        page->SetEmail(pEmail);
    }
}

void PopupLiteReg::SetToForgottenEmailState() {
    if (_mode == LiteRegState::ForgotPassword) return;
    _mode = LiteRegState::ForgotPassword;
    HideAllPages();
    if (ForgotPasswordPage* page = _forgotPasswordPage.Get()) page->gameObject()->SetActive(true);
    PaintTabs(true);
    Track("SignIn_ForgotPassword", false);
}

void PopupLiteReg::SetToMiniRegPatchState() {
    if (_mode == LiteRegState::MiniRegPatch) return;
    _mode = LiteRegState::MiniRegPatch;
    HideAllPages();
    if (MiniRegUserPage* page = _miniRegUserPage.Get()) {
        page->gameObject()->SetActive(true);
        page->LoadDefaultValues();
    }
    // Must follow HideAllPages, which switches the tabs on again. With both off, the member cannot
    // leave the name page by a tab.
    for (auto* tab : {&_signInButton, &_signUpButton})
        if (Engine::Button* button = tab->Get()) button->gameObject()->SetActive(false);
}

void PopupLiteReg::SetSignupPSTSUPFailure() {
    if (SignUpPage* page = _signUpPage.Get()) {
        // Kept for SendSignUpInfo, which compares a later entry with it; read before the page is
        // told of the failure, so it is the address that was submitted.
        _firstEmail = page->Email();
        page->PSTSUPFailure();
    }
    Track("EmailVerify_Shown", false);
}

void PopupLiteReg::SetSignupReEnterPasswordState() {
    if (SignUpPage* page = _signUpPage.Get()) page->ReEnterPassword();
}

// ---- submission ----

void PopupLiteReg::OnInfoSubmitted() {
    TapSound();
    PopupLiteRegMediator* mediator = LiteRegMediator();
    if (!mediator) return;
    // EmailExists and ForgotPassword do not contact the service from here: the mediator opens a
    // confirmation popup that carries the request.
    switch (_mode) {
        case LiteRegState::SignUp: SendSignUpInfo(); break;
        case LiteRegState::SignIn:
            if (SignInPage* page = _signInPage.Get()) mediator->SendSignInInfo(page->Email(), page->Password());
            break;
        case LiteRegState::EmailExists:
            if (EmailExistsPage* page = _emailExistsPage.Get()) mediator->SendEmailForPasswordValidation(page->Email());
            break;
        case LiteRegState::ForgotPassword:
            if (ForgotPasswordPage* page = _forgotPasswordPage.Get()) mediator->SendForgotPassword(page->Email());
            break;
        case LiteRegState::MiniRegPatch:
            if (MiniRegUserPage* page = _miniRegUserPage.Get()) mediator->SendMiniRegPatch(page->FirstName(), page->LastName());
            break;
        case LiteRegState::None: break;
    }
}

void PopupLiteReg::SendSignUpInfo() {
    SignUpPage* page = _signUpPage.Get();
    PopupLiteRegMediator* mediator = LiteRegMediator();
    if (!page || !mediator) return;
    // Two checks in this order, both ending without a request: first the two address fields must
    // agree, then they must equal the address of the first attempt. If both now hold the same new
    // address, the page asks for the password again.
    if (page->GetState() == SignUpPage::ConfirmationState::CONFIRM_EMAIL) {
        if (page->Email() != page->ConfirmEmail()) {
            page->ForceEmailErrors();
            return;
        }
        if (page->Email() != _firstEmail) {
            SetSignupReEnterPasswordState();
            return;
        }
    }
    // The confirmation is the page's own check; the service gets none.
    mediator->SendSignUpInfo(page->Email(), page->Password(), page->FirstName(), page->LastName(), "");
}

void PopupLiteReg::SubmitFailed(const FailureDetails& pFailureDetails) {
    // Goes to the page of the current mode, so a caller that switches state first, as the mediator
    // does for an existing e-mail, has the messages delivered to the new page.
    if (LiteRegPage* page = CurrentPage()) page->SubmitFailed(pFailureDetails);
}

void PopupLiteReg::SubmitSuccess() {
    // Depends on _mode, so it has to run before the mode changes; the other modes save and track
    // nothing.
    if (_mode == LiteRegState::SignIn) {
        if (SignInPage* page = _signInPage.Get()) page->SaveInput();
        Track("SignIn_Success", false);
    } else if (_mode == LiteRegState::SignUp) {
        if (SignUpPage* page = _signUpPage.Get()) page->SaveInput();
        Track("MiniRegPlus_Complete", true);
    }
}

// ---- closing and links ----

void PopupLiteReg::CloseWithResponse() {
    // The body is set before RequestClose, because that call sends the answer.
    if (std::shared_ptr<PopupToken> token = Token())
        token->ResponseBody = Mvc::Body(PopupModalToken::Response::Close);
    RequestClose();
}

void PopupLiteReg::OnCloseButton() {
    TapSound();
    if (_mode == LiteRegState::EmailExists) Track("Upgrade_SilverUser_Decline", false);
    if (std::shared_ptr<PopupToken> token = Token())
        token->ResponseBody = Mvc::Body(PopupModalToken::Response::Close);
    // The close button also asks for a game data reload; CloseWithResponse closes without one.
    if (PopupLiteRegMediator* mediator = LiteRegMediator()) mediator->RequestGameDataReload();
    RequestClose();
}

void PopupLiteReg::RequestClose() {
    // Stops a second close from answering the opener again; ExitStasis clears the flag when the
    // popup is reused.
    if (_closing) return;
    _closing = true;
    // Listeners go first, so no late tap or submit is handled while the popup closes.
    Unhook();
    SendResponse();
    if (_mode == LiteRegState::SignUp) Track("MiniRegPlus_Dismissed", false);
    if (PopupLiteRegMediator* mediator = LiteRegMediator()) mediator->ReturnToWorldMap();
    Popup::RequestClose();
}

// The dialog is not closed by following a link; without a handler only the tap sounds.
void PopupLiteReg::OpenPage(const std::string& pAddress) {
    TapSound();
    if (WebViewHandler* pages = WebViewHandler::Instance()) pages->OpenURL(pAddress);
}

void PopupLiteReg::OnPrivacy() { OpenPage(Constants::PRIVACY_URL()); }
void PopupLiteReg::OnTerms() { OpenPage(Constants::TERMS_URL()); }
void PopupLiteReg::OnDoNotSell() { OpenPage(ApiConstants::DO_NOT_SELL_LINK()); }

}  // namespace Obrin::QELWorld
