#pragma once
// The message and question dialog: a title, a message, an optional icon, up to two answer
// buttons and a close button, filled from a PopupModalToken. The answer goes into the token's
// ResponseBody as a PopupModalToken::Response before the requester's callback runs. On the
// desktop, Enter presses the positive button and Escape the close button, else the negative one.
#include <memory>

#include "app/popups/Popup.h"
#include "app/frame/PopupToken.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine

namespace Obrin::QELWorld {

class PopupModalMediator;

class PopupModal : public Popup {
public:
    void ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) override;
    void RequestClose() override;
    std::string QualifiedClassName() const override { return "Obrin.QELWorld.PopupModal"; }
    Engine::Button* CloseControl() const override;
    Engine::Button* PositiveControl() const override;

    void OnClickedButtonPositive();
    void OnClickedButtonNegative();
    void OnClickedButtonClose();
    // Centres the positive button when it is alone; else the two sit side by side about the centre.
    void PositionButtonPositiveAtCentre(bool pCentre);

    std::shared_ptr<PopupModalToken> GetToken() const;
    PopupModalMediator* GetMediator() const;

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    std::shared_ptr<PopupMediator> CreateMediator() override;

    Engine::Weak<Engine::Image> _iconImg;
    Engine::Weak<Engine::Text> _labelQuestion;
    Engine::Weak<Engine::Text> _labelDetails;
    Engine::Weak<Engine::Button> _buttonPositive;
    // The row that holds the answer buttons (optional); hidden when the message has none.
    Engine::Weak<Engine::GameObject> _buttonRow;
    Engine::Weak<Engine::Text> _buttonPositiveLabel;
    Engine::Weak<Engine::Button> _buttonNegative;
    Engine::Weak<Engine::Text> _buttonNegativeLabel;
    Engine::Weak<Engine::Button> _buttonClose;

private:
    void Answer(PopupModalToken::Response pResponse);
    void AttachHandlers();
    void DetachHandlers();

    int _positiveListener = 0;
    int _negativeListener = 0;
    int _closeListener = 0;
};

}  // namespace Obrin::QELWorld
