/*
 * Fills the dialog from its token and turns a button click into an answer and a close. ExitStasis
 * runs the base step, attaches the click handlers, then writes the texts and switches the optional
 * parts on or off. A click stores its response in the token and plays the tap sound, then
 * RequestClose detaches the handlers, sends the response and leaves the rest of the close to the
 * base.
 */
#include "app/popups/PopupModal.h"

#include "app/frame/Constants.h"

#include "app/assets/AssetManager.h"
#include "app/frame/Mediator.h"
#include "app/frame/RDebug.h"
#include "app/popups/PopupMediator.h"
#include "engine/core/RectLayout.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {
namespace {

void SetObjectActive(Engine::Component* pComponent, bool pActive) {
    // A null component is skipped, so a part that is not bound needs no check by the caller.
    if (pComponent) pComponent->gameObject()->SetActive(pActive);
}

void SetLabel(const Engine::Weak<Engine::Text>& pLabel, const std::string& pText) {
    if (Engine::Text* label = pLabel.Get()) label->SetText(pText);
}

}  // namespace

void PopupModal::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_iconImg", _iconImg);
    pBinder.Bind("_labelQuestion", _labelQuestion);
    pBinder.Bind("_labelDetails", _labelDetails);
    pBinder.Bind("_buttonPositive", _buttonPositive);
    pBinder.Bind("_buttonRow", _buttonRow);
    pBinder.Bind("_buttonPositiveLabel", _buttonPositiveLabel);
    pBinder.Bind("_buttonNegative", _buttonNegative);
    pBinder.Bind("_buttonNegativeLabel", _buttonNegativeLabel);
    pBinder.Bind("_buttonClose", _buttonClose);
}

std::shared_ptr<PopupMediator> PopupModal::CreateMediator() {
    return Mediator::Create<PopupModalMediator>(CreateMediatorName(), this);
}

std::shared_ptr<PopupModalToken> PopupModal::GetToken() const {
    // Null when there is no token or when it is of another kind; ExitStasis tests for this.
    return std::dynamic_pointer_cast<PopupModalToken>(Token());
}

PopupModalMediator* PopupModal::GetMediator() const {
    return dynamic_cast<PopupModalMediator*>(_mediator.get());
}

Engine::Button* PopupModal::CloseControl() const {
    Engine::Button* close = _buttonClose.Get();
    // A close button that ExitStasis hid because of showCloseButton does not count as a close
    // control.
    if (close && close->gameObject()->activeSelf()) return close;
    // Without a close control, Escape is the desktop's cancel: the negative answer, when the
    // dialog offers one. A dialog with only a positive button has to be answered.
    return _buttonNegative.Get();
}
Engine::Button* PopupModal::PositiveControl() const {
    return _buttonPositive.Get();
}

void PopupModal::AttachHandlers() {
    // Detaching first keeps a second ExitStasis without a close in between from adding the
    // handlers twice, which would answer twice on one click.
    DetachHandlers();
    if (Engine::Button* b = _buttonPositive.Get())
        _positiveListener = b->onClick().AddListener([this] { OnClickedButtonPositive(); });
    if (Engine::Button* b = _buttonNegative.Get())
        _negativeListener = b->onClick().AddListener([this] { OnClickedButtonNegative(); });
    if (Engine::Button* b = _buttonClose.Get())
        _closeListener = b->onClick().AddListener([this] { OnClickedButtonClose(); });
}

void PopupModal::DetachHandlers() {
    // A listener id of 0 means none is attached. The ids are reset at the end, so calling this
    // again, as AttachHandlers does after a RequestClose, removes nothing twice.
    if (Engine::Button* b = _buttonPositive.Get(); b && _positiveListener)
        b->onClick().RemoveListener(_positiveListener);
    if (Engine::Button* b = _buttonNegative.Get(); b && _negativeListener)
        b->onClick().RemoveListener(_negativeListener);
    if (Engine::Button* b = _buttonClose.Get(); b && _closeListener)
        b->onClick().RemoveListener(_closeListener);
    _positiveListener = _negativeListener = _closeListener = 0;
}

void PopupModal::ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) {
    // pToken is moved away here, so the code below reads the token back through GetToken.
    Popup::ExitStasis(std::move(pToken), pBlackout);
    AttachHandlers();
    std::shared_ptr<PopupModalToken> token = GetToken();
    if (!token) {
        // Nothing to show; the close button at least lets the player out.
        RDebug::LogError("PopupModal needs a PopupModalToken", RDebug::GRAY, RDebug::GRAY);
        // This token only fills the dialog below. It does not replace the popup's own, which is
        // where Answer writes.
        token = std::make_shared<PopupModalToken>(Name(), nullptr, true, "", "", "", "");
    }
    if (Engine::Image* icon = _iconImg.Get()) {
        // An empty sprite name keeps the former sprite but hides the image, so a dialog shown
        // again does not display its previous icon.
        if (!token->iconSprite.empty()) icon->SetSprite(token->iconSprite);
        icon->gameObject()->SetActive(!token->iconSprite.empty());
    }
    SetLabel(_labelQuestion, token->questionLabel);
    SetLabel(_labelDetails, token->detailsLabel);
    SetLabel(_buttonPositiveLabel, token->buttonLabelPositive);
    SetLabel(_buttonNegativeLabel, token->buttonLabelNegative);
    // An answer button shows exactly when its label has text: with "OK" as positive and no
    // negative label, only the positive button appears, and it is centred below.
    SetObjectActive(_buttonPositive.Get(), !token->buttonLabelPositive.empty());
    SetObjectActive(_buttonNegative.Get(), !token->buttonLabelNegative.empty());
    SetObjectActive(_buttonClose.Get(), token->showCloseButton);
    Engine::Button* negative = _buttonNegative.Get();
    // Must follow the SetObjectActive calls, because it reads the active flag they set. A missing
    // negative button counts as hidden.
    PositionButtonPositiveAtCentre(!negative || !negative->gameObject()->activeSelf());
    // A message without answer buttons (closed by its close button) gives up their row, so the
    // panel fits its text instead of ending in an empty band.
    if (Engine::GameObject* row = _buttonRow.Get())
        row->SetActive(!token->buttonLabelPositive.empty() || !token->buttonLabelNegative.empty());
    AssetManager::Instance().SkinAll(gameObject(), BundleType::None);
    // The rebuild comes last, because the texts, the icon and the active flags set above can all
    // change the layout.
    Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(gameObject());
}

void PopupModal::PositionButtonPositiveAtCentre(bool pCentre) {
    Engine::Button* positive = _buttonPositive.Get();
    Engine::Button* negative = _buttonNegative.Get();
    if (pCentre) {
        if (positive) positive->gameObject()->rect().anchoredPosition.x = 0;
    } else {
        if (positive) {
            Engine::GameObject* object = positive->gameObject();
            // Each button moves by half its own width, positive to the right and negative to the
            // left. Widths of 200 and 160 give x = 100 and x = -80, so with centred anchors and
            // pivots their inner edges meet at 0.
            object->rect().anchoredPosition.x = Engine::RectLayout::Size(object).x / 2;
        }
        if (negative) {
            Engine::GameObject* object = negative->gameObject();
            object->rect().anchoredPosition.x = -Engine::RectLayout::Size(object).x / 2;
        }
    }
    // The positions are written straight into the rects, so the change is announced explicitly.
    Engine::GameObject::MarkChanged();
}

void PopupModal::Answer(PopupModalToken::Response pResponse) {
    // Stored before RequestClose, which sends the response. The base token is used, so the answer
    // is kept even if the token is not a PopupModalToken.
    if (std::shared_ptr<PopupToken> token = Token()) token->ResponseBody = Mvc::Body(pResponse);
    if (PopupModalMediator* mediator = GetMediator())
        mediator->PlaySound(Constants::Audio::BUTTON_TAP, BundleType::Audio, 1, 1, false);
    RequestClose();
}

void PopupModal::OnClickedButtonPositive() {
    Answer(PopupModalToken::Response::Positive);
}
void PopupModal::OnClickedButtonNegative() {
    Answer(PopupModalToken::Response::Negative);
}
void PopupModal::OnClickedButtonClose() {
    Answer(PopupModalToken::Response::Close);
}

void PopupModal::RequestClose() {
    // The handlers go first, so a further click cannot answer a dialog that is already closing. A
    // close that does not come through Answer leaves ResponseBody as it was.
    DetachHandlers();
    SendResponse();
    Popup::RequestClose();
}

}  // namespace Obrin::QELWorld
