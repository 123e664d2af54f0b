/*
 * Fills and runs the update popup each time it is shown. ExitStasis reads the request's
 * ForcedUpdateTokenBody into _forced, and that flag then picks the message, the second button's
 * label, whether there is a close control and what the second button does. The button handlers
 * live from ExitStasis to EnterStasis. The update button gets its address from the mediator and
 * hands it to the platform.
 */
#include "app/config/PopupForcedUpdate.h"

#include "app/config/ForcedUpdateTokenBody.h"
#include "app/config/PopupForcedUpdateMediator.h"
#include "app/frame/Mediator.h"
#include "app/frame/RDebug.h"
#include "app/frame/PopupToken.h"
#include "engine/app/AppLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Props.h"
#include "engine/core/Settings.h"
#include "engine/layout/FieldBinder.h"
#include "engine/platform/Device.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {

// Each current label is passed as the fallback, so a missing property keeps "NOT NOW" or "QUIT".
bool PopupForcedUpdate::Configure(const Engine::Props& pProps, std::string*) {
    _notNowLabel = pProps.String("notNowLabel", _notNowLabel);
    _quitLabel = pProps.String("quitLabel", _quitLabel);
    return true;
}

void PopupForcedUpdate::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_textBody", _textBody);
    pBinder.Bind("_updateButton", _updateButton);
    pBinder.Bind("_notNowButton", _notNowButton);
    pBinder.Bind("_notNowButtonLabel", _notNowButtonLabel);
}

std::shared_ptr<PopupMediator> PopupForcedUpdate::CreateMediator() {
    return Mediator::Create<PopupForcedUpdateMediator>(CreateMediatorName(), this);
}

// Null when there is no mediator or it is of another type; OnUpdateSelected then does nothing.
PopupForcedUpdateMediator* PopupForcedUpdate::GetForcedUpdateMediator() const {
    return dynamic_cast<PopupForcedUpdateMediator*>(_mediator.get());
}

std::shared_ptr<ForcedUpdateTokenBody> PopupForcedUpdate::Body() const {
    std::shared_ptr<PopupToken> token = Token();
    return token ? token->RequestBody.As<ForcedUpdateTokenBody>() : nullptr;
}

bool PopupForcedUpdate::IsDevelopmentBuild() {
    return Engine::Settings::Instance().BoolOr(DEVELOPMENT_BUILD_SETTING, false);
}

// The token is moved into the base class, so from then on the request is reached through Body(),
// not through the parameter.
void PopupForcedUpdate::ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) {
    Popup::ExitStasis(std::move(pToken), pBlackout);
    std::shared_ptr<ForcedUpdateTokenBody> body = Body();
    if (!body)
        RDebug::LogWarning("no ForcedUpdateTokenBody in the request: showing a recommended update",
                           RDebug::GRAY, RDebug::GRAY);
    // A request without a body counts as a recommendation, so a badly made request cannot trap the
    // player in a compulsory update.
    _forced = body && body->forceUpdate;
    if (!_forced) HAS_UPDATE_BEEN_RECOMMENDED = true;
    std::string store =
        Engine::Device::Platform() == Engine::RuntimePlatform::Android ? "play store" : "app store";
    // The store name fills {0}; on Android the sentence ends "Please go to the play store to
    // update."
    if (Engine::Text* text = _textBody.Get())
        text->SetText(RDebug::Format(_forced ? FORCE_UPDATE_TEXT : REC_UPDATE_TEXT, {store}));
    // The label follows the same test as DismissPopupPressed, so "QUIT" is shown just where the
    // button quits. Change the two together.
    if (Engine::Text* label = _notNowButtonLabel.Get())
        label->SetText(_forced && !IsDevelopmentBuild() ? _quitLabel : _notNowLabel);
    // Drops handlers left from an earlier showing; without this, showing the popup twice in a row
    // would make one press act twice.
    DetachHandlers();
    if (Engine::Button* button = _updateButton.Get())
        _updateListener = button->onClick().AddListener([this] { OnUpdateSelected(); });
    if (Engine::Button* button = _notNowButton.Get())
        _notNowListener = button->onClick().AddListener([this] { DismissPopupPressed(); });
}

void PopupForcedUpdate::EnterStasis() {
    DetachHandlers();
    Popup::EnterStasis();
}

// Can be called repeatedly: an id of 0 means nothing is attached, and both ids return to 0 even if
// a button is already gone.
void PopupForcedUpdate::DetachHandlers() {
    if (Engine::Button* b = _updateButton.Get(); b && _updateListener)
        b->onClick().RemoveListener(_updateListener);
    if (Engine::Button* b = _notNowButton.Get(); b && _notNowListener)
        b->onClick().RemoveListener(_notNowListener);
    _updateListener = _notNowListener = 0;
}

// A forced update offers no close control, even in a development build, where the second button
// still closes the popup through its own handler.
Engine::Button* PopupForcedUpdate::CloseControl() const {
    return _forced ? nullptr : _notNowButton.Get();
}
Engine::Button* PopupForcedUpdate::PositiveControl() const {
    return _updateButton.Get();
}

// Opening the store leaves the popup up, so a player who comes back without updating still faces
// it.
void PopupForcedUpdate::OnUpdateSelected() {
    PopupForcedUpdateMediator* mediator = GetForcedUpdateMediator();
    if (!mediator) return;
    std::string address = mediator->GetUpdateURL();
    if (address.empty()) {
        RDebug::LogWarning("no update address for this platform", RDebug::GRAY, RDebug::GRAY);
        return;
    }
    Engine::UrlOpener::Open(address);
}

void PopupForcedUpdate::DismissPopupPressed() {
    if (_forced && !IsDevelopmentBuild()) {
        Engine::Log::Info("PopupForcedUpdate: the app is out of date; quitting");
        Engine::AppLoop::Instance().RequestQuit(0);
        return;
    }
    RequestClose();
}

}  // namespace Obrin::QELWorld
