/*
 * Feeds taps to the shared EventSystem: an object is reduced to its screen centre, and a tap
 * becomes Down then Up at one position, in that order.
 */
#include "tests/support/Pointer.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTree.h"

namespace QelTest {

void SendPointer(Engine::PointerAction pAction, Engine::Vec2 pAt) {
    Engine::PointerEvent event;
    event.action = pAction;
    event.position = pAt;
    Engine::EventSystem::Instance().InjectPointer(event);
}

void TapAt(Engine::Vec2 pAt) {
    SendPointer(Engine::PointerAction::Down, pAt);
    SendPointer(Engine::PointerAction::Up, pAt);
}

void TapObject(const Engine::GameObject* pObject) { TapAt(Engine::UiTree::ScreenCenter(pObject)); }

}  // namespace QelTest
