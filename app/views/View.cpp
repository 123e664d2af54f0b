/*
 * Supplies the default life cycle of a view. ExitStasis gives it a token and a mediator, the
 * notify methods pass its progress to that mediator, and EnterStasis takes both away again. With
 * no mediator, reports are silently dropped.
 */
#include "app/views/View.h"

#include "app/frame/Mediator.h"
#include "app/views/ViewMediator.h"
#include "engine/ui/CanvasGroup.h"

namespace Obrin::QELWorld {

void View::Awake() {
    Initialize();
    BuildInterface();
}

void View::OnDestroy() { RemoveMediator(); }

void View::RemoveMediator() {
    if (!_mediator) return;
    _mediator->RemoveFromFacade();
    _mediator.reset();
}

void View::DestroySelf() { Engine::Destroy(gameObject()); }
void View::SetActive(bool pActive) { gameObject()->SetActive(pActive); }
void View::SetParent(Engine::GameObject* pParent, bool pKeepWorldPosition) {
    gameObject()->SetParent(pParent, pKeepWorldPosition);
}

void View::ExitStasis(std::shared_ptr<ViewToken> pToken) {
    // The token is set before the mediator exists because the mediator reads it back from the view
    // for each report.
    _token = std::move(pToken);
    _name = _token ? _token->GetViewName() : ViewName::NONE;
    _mediator = CreateMediator();
}

// _name survives stasis on purpose: ViewManager::TakeFromPool matches pooled views by it.
void View::EnterStasis() {
    _token.reset();
    Ready = false;
    RemoveMediator();
}

// Without an override there is no animation, so completion is reported within the call itself.
void View::AnimateIn() { OnAnimateInComplete(); }
void View::AnimateOut() { OnAnimateOutComplete(); }
void View::HandleViewTransitionComplete() { SetInteractionsEnabled(true); }

std::shared_ptr<ViewMediator> View::CreateMediator() {
    return Mediator::Create<ViewMediator>(CreateMediatorName(), this);
}

std::string View::CreateMediatorName() const { return Mediator::CreateMediatorName(QualifiedClassName()); }

void View::NotifyViewReady() {
    if (_mediator) _mediator->NotifyViewReady();
}

void View::OnAnimateInComplete() {
    if (_mediator) _mediator->NotifyViewAnimateInComplete();
}

void View::OnAnimateOutComplete() {
    if (_mediator) _mediator->NotifyViewAnimateOutComplete();
}

void View::SetInteractionsEnabled(bool pEnabled) {
    if (auto* group = gameObject()->GetComponent<Engine::CanvasGroup>()) group->SetInteractable(pEnabled);
}

}  // namespace Obrin::QELWorld
