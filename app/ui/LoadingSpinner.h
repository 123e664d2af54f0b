#pragma once
// A spinner that turns in eight steps of 45 degrees, one every 0.05 s, while it is enabled.
#include "engine/core/GameObject.h"
#include "engine/routine/RoutineRunner.h"

namespace Obrin::QELWorld {

class LoadingSpinner : public Engine::Component {
public:
    static constexpr float STEP_SECONDS = 0.05f;
    static constexpr float STEP_DEGREES = 45;

    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::RoutineHandle _stepRoutine;
};

}  // namespace Obrin::QELWorld
