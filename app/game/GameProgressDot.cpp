/*
 * Switches the images of one progress marker on and off. IsChest picks the shape and SetComplete
 * the lit state, independently of each other, so they can be called in either order.
 */
#include "app/game/GameProgressDot.h"

#include "engine/layout/FieldBinder.h"

namespace Obrin::QELWorld {

void GameProgressDot::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_dot", _dot);
    pBinder.Bind("_chest", _chest);
    pBinder.Bind("_offDotImg", _offDotImg);
    pBinder.Bind("_onDotImg", _onDotImg);
    pBinder.Bind("_offChestImg", _offChestImg);
    pBinder.Bind("_onChestImg", _onChestImg);
    pBinder.Bind("_checkImg", _checkImg);
}

void GameProgressDot::Show(const Engine::Weak<Engine::GameObject>& pObject, bool pShow) {
    if (Engine::GameObject* object = pObject.Get()) object->SetActive(pShow);
}

void GameProgressDot::IsChest(bool pChest) {
    _isChest = pChest;
    Show(_dot, !pChest);
    Show(_chest, pChest);
}

// Both shapes are updated whichever is showing: the dot follows pIsComplete, the chest and the
// check mark follow pIsChecked.
void GameProgressDot::SetComplete(bool pIsComplete, bool pIsChecked) {
    Show(_offDotImg, !pIsComplete);
    Show(_onDotImg, pIsComplete);
    Show(_offChestImg, !pIsChecked);
    Show(_onChestImg, pIsChecked);
    Show(_checkImg, pIsChecked);
}

}  // namespace Obrin::QELWorld
