/*
 * Shows a card with two buttons that both request its closing. Listeners are attached when the
 * popup leaves stasis and removed when it enters stasis or is destroyed, and their ids are kept
 * for that purpose.
 */
#include "app/world/PopupFirstTime.h"

#include "app/world/PopupFirstTimeMediator.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"

namespace Obrin::QELWorld {

void PopupFirstTime::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_closeButton", _closeButton);
    pBinder.Bind("_okButton", _okButton);
}

std::shared_ptr<PopupMediator> PopupFirstTime::CreateMediator() {
    return Mediator::Create<PopupFirstTimeMediator>(CreateMediatorName(), this);
}

void PopupFirstTime::ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) {
    Popup::ExitStasis(std::move(pToken), pBlackout);
    // Clears earlier listeners first, so leaving stasis twice does not make one click request two
    // closings.
    DetachHandlers();
    if (Engine::Button* button = _closeButton.Get())
        _closeListener = button->onClick().AddListener([this] { RequestClose(); });
    if (Engine::Button* button = _okButton.Get())
        _okListener = button->onClick().AddListener([this] { RequestClose(); });
}

void PopupFirstTime::EnterStasis() {
    DetachHandlers();
    Popup::EnterStasis();
}

void PopupFirstTime::OnDestroy() {
    // The listeners capture this object's bare pointer, so they must be gone before the object is.
    DetachHandlers();
    Popup::OnDestroy();
}

void PopupFirstTime::DetachHandlers() {
    if (Engine::Button* b = _closeButton.Get(); b && _closeListener) b->onClick().RemoveListener(_closeListener);
    if (Engine::Button* b = _okButton.Get(); b && _okListener) b->onClick().RemoveListener(_okListener);
    // Zero marks a listener as absent, which lets DetachHandlers run repeatedly, as it does on
    // stasis followed by destruction.
    _closeListener = _okListener = 0;
}

Engine::Button* PopupFirstTime::CloseControl() const { return _closeButton.Get(); }
Engine::Button* PopupFirstTime::PositiveControl() const { return _okButton.Get(); }

}  // namespace Obrin::QELWorld
