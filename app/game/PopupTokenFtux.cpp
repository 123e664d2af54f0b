/*
 * Fills a card from the body of its popup token and gives the opener one answer for each showing.
 * ExitStasis reads the body and calls SetupContent, which picks the picture and attaches both
 * buttons to the same handler. That handler sends the response first and then asks to close.
 * SetupContent and Unbind share the listener ids, and closing, entering stasis and destruction all
 * go through Unbind.
 */
#include "app/game/PopupTokenFtux.h"

#include "app/frame/Constants.h"
#include "app/frame/Mediator.h"
#include "app/frame/PopupToken.h"
#include "app/game/PopupTokenFtuxMediator.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace Obrin::QELWorld {

bool PopupTokenFtux::Configure(const Engine::Props& pProps, std::string*) {
    // Cleared first, so configuring again replaces the pictures instead of appending to them.
    _backgroundSprites.clear();
    for (const Engine::Props& sprite : pProps.Array("backgroundSprites")) _backgroundSprites.push_back(sprite.AsString());
    return true;
}

void PopupTokenFtux::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_continueButton", _continueButton);
    pBinder.Bind("_closeButton", _closeButton);
    pBinder.Bind("_background", _background);
}

std::shared_ptr<PopupMediator> PopupTokenFtux::CreateMediator() {
    return Mediator::Create<PopupTokenFtuxMediator>(CreateMediatorName(), this);
}

void PopupTokenFtux::ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) {
    Popup::ExitStasis(std::move(pToken), pBlackout);
    // Without this reset a card shown a second time would ignore its buttons.
    _answered = false;
    std::shared_ptr<PopupToken> token = Token();
    _data = token ? token->RequestBody.As<PopupFtuxToken>() : nullptr;
    SetupContent();
}

void PopupTokenFtux::SetupContent() {
    // A world outside the list, such as 2 with two pictures, keeps the picture already set.
    if (_data && _data->World >= 0 && _data->World < static_cast<int>(_backgroundSprites.size()))
        if (Engine::Image* background = _background.Get()) background->SetSprite(_backgroundSprites[_data->World]);
    // The ids are overwritten below, after which the earlier listeners could no longer be removed.
    Unbind();
    if (Engine::Button* button = _continueButton.Get())
        _continueListener = button->onClick().AddListener([this] { OnPlayButtonSelected(); });
    if (Engine::Button* button = _closeButton.Get())
        _closeListener = button->onClick().AddListener([this] { OnPlayButtonSelected(); });
}

void PopupTokenFtux::TapSound() {
    if (_mediator) _mediator->PlaySound(Constants::Audio::BUTTON_TAP, BundleType::Audio, 1, 1, false);
}

void PopupTokenFtux::OnPlayButtonSelected() {
    if (_answered) return;
    _answered = true;
    TapSound();
    SendResponse();
    RequestClose();
}

void PopupTokenFtux::OnCloseButtonSelected() {
    TapSound();
    RequestClose();
}

void PopupTokenFtux::RequestClose() {
    Unbind();
    Popup::RequestClose();
}

void PopupTokenFtux::EnterStasis() {
    Unbind();
    _data.reset();
    Popup::EnterStasis();
}

void PopupTokenFtux::OnDestroy() {
    Unbind();
    Popup::OnDestroy();
}

void PopupTokenFtux::Unbind() {
    // An id of 0 means nothing is attached, so a repeated call does nothing.
    if (Engine::Button* b = _continueButton.Get(); b && _continueListener) b->onClick().RemoveListener(_continueListener);
    if (Engine::Button* b = _closeButton.Get(); b && _closeListener) b->onClick().RemoveListener(_closeListener);
    _continueListener = _closeListener = 0;
}

Engine::Button* PopupTokenFtux::CloseControl() const { return _closeButton.Get(); }
Engine::Button* PopupTokenFtux::PositiveControl() const { return _continueButton.Get(); }

}  // namespace Obrin::QELWorld
