/*
 * Carries a popup through its life between the manager's calls. ExitStasis binds the token and
 * blackout and makes a fresh mediator, AnimateIn turns input on, RequestClose asks for closing
 * through the mediator, and AnimateOut reports its end there. EnterStasis then drops what belonged
 * to that showing, so the same object can be shown again. In this base class both animations
 * finish at once, inside the call, so a caller must expect the popup to be gone when they return.
 */
#include "app/popups/Popup.h"

#include "app/frame/Mediator.h"
#include "app/popups/PopupBlackout.h"
#include "app/popups/PopupMediator.h"
#include "app/frame/PopupToken.h"
#include "engine/core/Props.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace Obrin::QELWorld {
namespace {

// Far enough to the left to be out of sight on any screen.
constexpr float PRELOAD_OFFSET_X = -10000;

}  // namespace

void Popup::Awake() {
    Initialize();
    BuildInterface();
}

void Popup::Initialize() {
    auto* group = gameObject()->GetComponent<Engine::CanvasGroup>();
    // Input for the whole popup goes through one group; a template without one gets it here.
    if (!group) group = gameObject()->AddComponent<Engine::CanvasGroup>();
    _canvasGroup = Engine::Weak<Engine::CanvasGroup>(group);
}

void Popup::OnDestroy() {
    RemoveMediator();
}

// The member is emptied before the facade is told, so a nested call finds nothing to remove and
// returns.
void Popup::RemoveMediator() {
    if (!_mediator) return;
    auto mediator = std::move(_mediator);
    _mediator.reset();
    mediator->RemoveFromFacade();
}

IPopupBlackout* Popup::Blackout() const {
    return _blackout.Get();
}

void Popup::SetParent(Engine::GameObject* pParent, bool pKeepWorldPosition) {
    gameObject()->SetParent(pParent, pKeepWorldPosition);
}

void Popup::SetActive(bool pActive) {
    gameObject()->SetActive(pActive);
}

void Popup::PrepForPreload() {
    gameObject()->rect().anchoredPosition.x = PRELOAD_OFFSET_X;
    Engine::GameObject::MarkChanged();
}

void Popup::PostPreload() {
    // No earlier x is remembered, so preloading supposes a popup whose place is x = 0.
    gameObject()->rect().anchoredPosition.x = 0;
    Engine::GameObject::MarkChanged();
}

void Popup::DestroySelf() {
    Engine::Destroy(gameObject());
}

void Popup::ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) {
    _token = std::move(pToken);
    _name = _token ? _token->GetPopupName() : PopupName::NONE;
    // The cast gives null when the blackout is null or of another class, and the popup then has no
    // blackout to report.
    _blackout = Engine::Weak<PopupBlackout>(dynamic_cast<PopupBlackout*>(pBlackout));
    RemoveMediator();
    _mediator = CreateMediator();
    if (_token && _token->AllowDismissOutside) CreateButtonOutside();
    // Input stays off until OnAnimateInComplete; a popup that is only preloaded never animates in
    // and so never takes input.
    SetInteractionsEnabled(false);
}

void Popup::EnterStasis() {
    // A popup closed by the manager (not through RequestClose) must not keep catching taps
    // beside it when it is reused without that option.
    RemoveButtonOutside();
    // The name is deliberately not cleared with the token: the manager finds a pooled popup by its
    // Name().
    _token.reset();
    _blackout.Reset();
    RemoveMediator();
}

void Popup::AnimateIn() {
    OnAnimateInComplete();
}

void Popup::AnimateOut() {
    // Input goes off before the end is reported, since the report may already remove the popup.
    SetInteractionsEnabled(false);
    OnAnimateOutComplete();
}

void Popup::OnAnimateInComplete() {
    SetInteractionsEnabled(true);
    // The report may close and remove this popup; the local copy keeps the mediator alive.
    if (auto mediator = _mediator) mediator->NotifyPopupAnimateInComplete();
}

void Popup::OnAnimateOutComplete() {
    if (auto mediator = _mediator) mediator->NotifyPopupAnimateOutComplete();
}

void Popup::SendResponse() {
    // The local copy keeps the token alive if the callback closes this popup and EnterStasis
    // releases the member.
    auto token = _token;
    if (!token) return;
    PopupToken::OnResponse callback = token->ResponseCallback();
    if (callback) callback(token);
}

void Popup::RequestClose() {
    // Switched off first, so further taps cannot ask for the close again while the popup is on its
    // way out.
    SetInteractionsEnabled(false);
    RemoveButtonOutside();
    if (auto mediator = _mediator) mediator->RequestClose();
}

void Popup::CreateButtonOutside() {
    Engine::Button* button = _buttonOutside.Get();
    // The button is made once and then only switched on and off, so a reused popup does not gather
    // further layers.
    if (button) {
        button->gameObject()->SetActive(true);
    } else {
        Engine::GameObject* object = Engine::GameObject::Create("ButtonOutside", gameObject());
        object->SetAsFirstSibling();  // behind the popup's own content
        Engine::RectTransform& rect = object->rect();
        rect.Stretch();
        rect.localScale = {1.1f, 1.1f, 1};
        auto* image = object->AddComponent<Engine::Image>();
        // Fully transparent: the image serves as the button's target graphic and shows nothing.
        image->SetColor({0, 0, 0, 0});
        button = object->AddComponent<Engine::Button>();
        std::string error;
        if (auto props = Engine::Props::Parse(R"({"transition": "None"})")) button->Configure(*props, &error);
        button->SetTargetGraphic(image);
        _buttonOutside = Engine::Weak<Engine::Button>(button);
    }
    // The old listener goes before the new one is added; otherwise one tap on a reused button
    // would call the handler twice.
    if (_buttonOutsideListener) button->onClick().RemoveListener(_buttonOutsideListener);
    _buttonOutsideListener = button->onClick().AddListener([this] { OnClickedButtonOutside(); });
}

void Popup::RemoveButtonOutside() {
    Engine::Button* button = _buttonOutside.Get();
    if (!button) return;
    if (_buttonOutsideListener) button->onClick().RemoveListener(_buttonOutsideListener);
    _buttonOutsideListener = 0;
    // The object is kept for the next CreateButtonOutside, which switches it on again.
    button->gameObject()->SetActive(false);
}

void Popup::OnClickedButtonOutside() {
    RequestClose();
}

void Popup::SetInteractionsEnabled(bool pEnabled) {
    if (Engine::CanvasGroup* group = _canvasGroup.Get()) group->SetInteractable(pEnabled);
}

bool Popup::InteractionsEnabled() const {
    Engine::CanvasGroup* group = _canvasGroup.Get();
    return group && group->interactable();
}

std::shared_ptr<PopupMediator> Popup::CreateMediator() {
    return Mediator::Create<PopupMediator>(CreateMediatorName(), this);
}

std::string Popup::CreateMediatorName() const {
    return Mediator::CreateMediatorName(QualifiedClassName());
}

}  // namespace Obrin::QELWorld
