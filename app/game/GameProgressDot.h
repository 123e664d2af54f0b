#pragma once
// One dot of a world's progress row in the destination dialog: a destination's dot, lit once its
// game is played, or the world's chest, lit and checked once its entry is in.
#include "engine/core/GameObject.h"

namespace Obrin::QELWorld {

class GameProgressDot : public Engine::Component {
public:
    // The chest shape for the world's last node, the dot shape for a destination.
    void IsChest(bool pChest);
    void SetComplete(bool pIsComplete, bool pIsChecked);

    bool ShowsChest() const { return _isChest; }
    void DeclareFields(Engine::FieldBinder& pBinder) override;

private:
    static void Show(const Engine::Weak<Engine::GameObject>& pObject, bool pShow);

    Engine::Weak<Engine::GameObject> _dot;
    Engine::Weak<Engine::GameObject> _chest;
    Engine::Weak<Engine::GameObject> _offDotImg;
    Engine::Weak<Engine::GameObject> _onDotImg;
    Engine::Weak<Engine::GameObject> _offChestImg;
    Engine::Weak<Engine::GameObject> _onChestImg;
    Engine::Weak<Engine::GameObject> _checkImg;
    bool _isChest = false;
};

}  // namespace Obrin::QELWorld
