/*
 * Runs one routine per enabled spinner that waits, turns the object a step and repeats; enabling
 * restarts it and disabling stops it.
 */
#include "app/ui/LoadingSpinner.h"

#include "engine/routine/Routine.h"

namespace Obrin::QELWorld {

namespace {

Engine::Routine Step(Engine::Weak<Engine::GameObject> pObject) {
    for (;;) {
        co_await Engine::WaitSeconds(LoadingSpinner::STEP_SECONDS);
        // Looked up again after each wait, since the object may have been destroyed meanwhile.
        Engine::GameObject* object = pObject.Get();
        if (!object) co_return;
        // About the backward axis: clockwise on screen.
        object->rect().rotation -= LoadingSpinner::STEP_DEGREES;
        // Keeps the angle bounded: from 0, the eighth step reaches -360 and becomes 0.
        if (object->rect().rotation <= -360) object->rect().rotation += 360;
        Engine::GameObject::MarkChanged();
    }
}

}  // namespace

void LoadingSpinner::OnEnable() {
    Engine::RoutineRunner::Default().Stop(_stepRoutine);
    _stepRoutine = Engine::RoutineRunner::Default().Start(this, Step(Engine::Weak<Engine::GameObject>(gameObject())));
}

void LoadingSpinner::OnDisable() { Engine::RoutineRunner::Default().Stop(_stepRoutine); }

}  // namespace Obrin::QELWorld
