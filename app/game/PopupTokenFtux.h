#pragma once
// The tutorial card shown before a tutorial round and before the second world's first round: a
// picture of the world's game and a play button whose answer lets the round place its cauldron.
// Its close control plays too, so a round is never left without a cauldron.
#include <memory>
#include <string>
#include <vector>

#include "app/popups/Popup.h"
#include "mvc/Object.h"

namespace Engine {
class Button;
class Image;
}  // namespace Engine

namespace Obrin::QELWorld {

// The card's request body: the zero-based world index of the round.
class PopupFtuxToken : public Mvc::Object {
public:
    explicit PopupFtuxToken(int pWorld = 0) : World(pWorld) {}
    std::string TypeName() const override { return "PopupFtuxToken"; }
    int World = 0;
};

class PopupTokenFtux : public Popup {
public:
    void ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) override;
    void EnterStasis() override;
    void RequestClose() override;
    std::string QualifiedClassName() const override { return "Obrin.QELWorld.PopupTokenFtux"; }
    Engine::Button* CloseControl() const override;
    Engine::Button* PositiveControl() const override;

    void SetupContent();
    // Answers the opener (the round places its cauldron), then closes.
    void OnPlayButtonSelected();
    // Closes without an answer. No control of the card calls it: the round would have no cauldron.
    void OnCloseButtonSelected();

    // "backgroundSprites": a picture per world index.
    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void OnDestroy() override;
    std::shared_ptr<PopupMediator> CreateMediator() override;

private:
    void Unbind();
    void TapSound();

    std::shared_ptr<PopupFtuxToken> _data;
    Engine::Weak<Engine::Button> _continueButton;
    Engine::Weak<Engine::Button> _closeButton;
    Engine::Weak<Engine::Image> _background;
    std::vector<std::string> _backgroundSprites;
    int _continueListener = 0;
    int _closeListener = 0;
    bool _answered = false;
};

}  // namespace Obrin::QELWorld
