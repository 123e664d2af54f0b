#pragma once
// A finger for tests and benchmarks: pointer events sent through the event system as the
// platform's input would send them, at picture pixels (top-left origin).
#include "engine/core/Math.h"
#include "engine/ui/InputEvents.h"

namespace Engine {
class GameObject;
}

namespace QelTest {

void SendPointer(Engine::PointerAction pAction, Engine::Vec2 pAt);
// A press and a release at one place; the next frame routes them.
void TapAt(Engine::Vec2 pAt);
// A tap at the middle of the object on the screen.
void TapObject(const Engine::GameObject* pObject);

}  // namespace QelTest
