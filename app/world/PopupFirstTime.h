#pragma once
// The how-it-works card: the map opens it once on a device, the side menu on demand. Its close
// and OK buttons both put it away.
#include "app/popups/Popup.h"

namespace Engine {
class Button;
}

namespace Obrin::QELWorld {

class PopupFirstTime : public Popup {
public:
    void ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) override;
    void EnterStasis() override;
    std::string QualifiedClassName() const override { return "Obrin.QELWorld.PopupFirstTime"; }
    Engine::Button* CloseControl() const override;
    Engine::Button* PositiveControl() const override;

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void OnDestroy() override;
    std::shared_ptr<PopupMediator> CreateMediator() override;

private:
    void DetachHandlers();

    Engine::Weak<Engine::Button> _closeButton;
    Engine::Weak<Engine::Button> _okButton;
    int _closeListener = 0;
    int _okListener = 0;
};

}  // namespace Obrin::QELWorld
