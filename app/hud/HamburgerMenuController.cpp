/*
 * Runs the side menu's life and its movements. Awake builds the table of buttons and handlers,
 * creates the mediator and hooks the buttons up; Start puts the menu out of sight. ShowMenu and
 * HideMenu switch the blocking, replace running tweens with new ones towards the other place, and
 * record the target state in _shown at once. The option handlers end in Report, which tells both
 * the listeners of the event and the mediator.
 */
#include "app/hud/HamburgerMenuController.h"

#include "app/api/AuthDataManager.h"
#include "app/audio/AudioManager.h"
#include "app/frame/AppSettings.h"
#include "app/frame/ApplicationProxy.h"
#include "app/hud/HamburgerMenuMediator.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/core/Props.h"
#include "engine/core/RectLayout.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {

void HamburgerMenuController::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_menu", _menu);
    pBinder.Bind("_inputBlocker", _inputBlocker);
    pBinder.Bind("_inputBlockerButton", _inputBlockerButton);
    pBinder.Bind("_userNameText", _userNameText);
    pBinder.Bind("_emailText", _emailText);
    pBinder.Bind("_versionText", _versionText);
    pBinder.Bind("_signOutGroup", _signOutGroup);
    pBinder.Bind("_signInButton", _signInButton);
    pBinder.Bind("_signOutButton", _signOutButton);
    pBinder.Bind("_closeButton", _closeButton);
    pBinder.Bind("_homeButton", _homeButton);
    pBinder.Bind("_howItWorksButton", _howItWorksButton);
    pBinder.Bind("_faqButton", _faqButton);
    pBinder.Bind("_privacyButton", _privacyButton);
    pBinder.Bind("_termsButton", _termsButton);
    pBinder.Bind("_adPreferencesButton", _adPreferencesButton);
    pBinder.Bind("_soundButton", _soundButton);
    pBinder.Bind("_soundSlider", _soundSlider);
    pBinder.Bind("_openDebugMenuButton", _openDebugMenuButton);
}

bool HamburgerMenuController::Configure(const Engine::Props& pProps, std::string*) {
    // The present value is the fallback, so a layout that names no template keeps the default.
    _debugMenuTemplate = pProps.String("debugMenuTemplate", _debugMenuTemplate);
    return true;
}

// The order matters: SetUpDebugEntry may append a row to _bindings, so it must come after the
// assignment, which would drop that row, and before RegisterListeners, which binds the list as it
// then stands. Blocking starts off because the menu starts hidden.
void HamburgerMenuController::Awake() {
    _bindings = {{&_inputBlockerButton, &HamburgerMenuController::HideMenu},
                 {&_closeButton, &HamburgerMenuController::HideMenu},
                 {&_signInButton, &HamburgerMenuController::OnSignIn},
                 {&_signOutButton, &HamburgerMenuController::OnSignOut},
                 {&_homeButton, &HamburgerMenuController::OnHome},
                 {&_howItWorksButton, &HamburgerMenuController::OnHowItWorks},
                 {&_faqButton, &HamburgerMenuController::OnFaq},
                 {&_privacyButton, &HamburgerMenuController::OnPrivacy},
                 {&_termsButton, &HamburgerMenuController::OnTerms},
                 {&_adPreferencesButton, &HamburgerMenuController::OnAdPreferences},
                 {&_soundButton, &HamburgerMenuController::OnSound}};
    SetUpDebugEntry();
    _mediator = Mediator::Create<HamburgerMenuMediator>(this);
    RegisterListeners();
    SetBlocking(false);
}

void HamburgerMenuController::Start() {
    // The layout cannot know how wide the canvas grows on this screen: out of sight from the
    // first frame, wherever the layout put it.
    if (Engine::GameObject* menu = _menu.Get(); menu && !_shown) {
        menu->rect().anchoredPosition.x = MenuX(MENU_IN_POS);
        Engine::GameObject::MarkChanged();
    }
}

// Tweens and button listeners go first, since both work on this object; then the mediator leaves
// the facade, so that no notification reaches a destroyed menu.
void HamburgerMenuController::OnDestroy() {
    StopMovements();
    UnregisterListeners();
    if (_mediator) _mediator->RemoveFromFacade();
    _mediator.reset();
}

void HamburgerMenuController::RegisterListeners() {
    // The flag makes a second call do nothing; binding the same table twice would run each handler
    // twice per tap.
    if (_listening) return;
    _listening = true;
    QELWorld::BindButtons(this, _bindings);
}

void HamburgerMenuController::UnregisterListeners() {
    QELWorld::UnbindButtons(_bindings);
    _listening = false;
}

// ---- showing and hiding ----

void HamburgerMenuController::SetBlocking(bool pBlocking) {
    if (Engine::Button* button = _inputBlockerButton.Get()) button->SetInteractable(pBlocking);
    if (Engine::Button* button = _closeButton.Get()) button->SetInteractable(pBlocking);
    // The hidden blocker is only transparent, not inactive, so its image must stop catching taps
    // or it would cover the screen beneath.
    if (Engine::Image* blocker = _inputBlocker.Get()) blocker->SetRaycastTarget(pBlocking);
}

// Called before new tweens start, so that an old and a new one never pull the same value in
// different directions.
void HamburgerMenuController::StopMovements() {
    _menuTween.Kill();
    _blockerTween.Kill();
}

// Turns an offset from the parent's left edge into an x measured from its middle. With a parent
// 1000 wide, offset 0 gives -500 (shown) and offset -500 gives -1000 (hidden). Without a parent
// the root size is used.
float HamburgerMenuController::MenuX(float pOffset) const {
    Engine::GameObject* menu = _menu.Get();
    Engine::GameObject* parent = menu ? menu->parent() : nullptr;
    const float parentWidth = parent ? Engine::RectLayout::Size(parent).x : Engine::RectLayout::RootSize().x;
    return pOffset - parentWidth / 2;
}

// Taps are blocked from the first moment, not once the slide is over. Version, member and sound
// are read anew at each opening, as they may have changed while the menu was hidden.
void HamburgerMenuController::ShowMenu() {
    _shown = true;
    SetBlocking(true);
    StopMovements();
    _blockerTween =
        Engine::TweenColor(_inputBlocker.Get(), BLOCKER_SHOWN_COLOR, MENU_ANIMATE_TIME).SetUpdate(true);
    _menuTween = Engine::TweenAnchorPosX(_menu.Get(), MenuX(MENU_OUT_POS), MENU_ANIMATE_TIME)
                     .SetEase(Engine::Ease::InBack)
                     .SetUpdate(true);
    ShowVersion();
    ShowMember();
    // The slider follows the effects volume; without an effects manager it keeps its value.
    if (Engine::Slider* slider = _soundSlider.Get())
        if (Core::SFXManager* sfx = Core::AudioManager::SFX()) slider->SetValue(sfx->GetVolume());
}

// The blocker and close button go dead at once, so a tap during the slide cannot start it again.
// The header's slide-out also calls this when the menu is already hidden.
void HamburgerMenuController::HideMenu() {
    _shown = false;
    SetBlocking(false);
    StopMovements();
    _blockerTween =
        Engine::TweenColor(_inputBlocker.Get(), BLOCKER_HIDDEN_COLOR, MENU_ANIMATE_TIME).SetUpdate(true);
    _menuTween = Engine::TweenAnchorPosX(_menu.Get(), MenuX(MENU_IN_POS), MENU_ANIMATE_TIME)
                     .SetEase(Engine::Ease::OutBack)
                     .SetUpdate(true);
}

namespace {

void HamburgerMenuShow(Engine::GameObject* pObject, bool pShow) {
    if (pObject) pObject->SetActive(pShow);
}
// For components the whole object is switched, not the component alone. A weak reference to a
// GameObject has to go through the overload above with Get().
template <class T>
void HamburgerMenuShow(const Engine::Weak<T>& pComponent, bool pShow) {
    if (T* component = pComponent.Get()) component->gameObject()->SetActive(pShow);
}

}  // namespace

void HamburgerMenuController::ShowVersion() {
    Engine::Text* text = _versionText.Get();
    std::shared_ptr<ApplicationProxy> proxy = FindApplicationProxy();
    std::shared_ptr<AppSettings> settings = proxy ? proxy->GetAppSettings() : nullptr;
    // With no proxy or settings the text keeps what it showed before.
    if (text && settings) text->SetText(settings->buildVersionString);
}

void HamburgerMenuController::ShowMember() {
    AuthDataManager* api = AuthDataManager::Existing();
    const MemberDetailResponse* member = api ? api->GetMemberDetails() : nullptr;
    // Member details alone are not enough: at registration level 0 the menu still offers signing
    // in.
    const bool signedIn = member && api->CheckRegLevel() > 0;
    HamburgerMenuShow(_signInButton, !signedIn);
    HamburgerMenuShow(_userNameText, signedIn);
    HamburgerMenuShow(_emailText, signedIn);
    HamburgerMenuShow(_signOutGroup.Get(), signedIn);
    // Past this point member is not null, because signedIn includes that check.
    if (!signedIn) return;
    if (Engine::Text* name = _userNameText.Get()) name->SetText(member->FirstName + " " + member->LastName);
    if (Engine::Text* email = _emailText.Get()) email->SetText(member->Email);
}

// The mediator is gone after OnDestroy; the event's listeners are still told.
void HamburgerMenuController::Report(const std::string& pText) {
    _optionSelected.Invoke(pText);
    if (_mediator) _mediator->SendOptionSelected(pText);
}

}  // namespace Obrin::QELWorld
