#pragma once
// Frames of a UI tree without the app's loop: what one frame of the loop runs for input, updates,
// timed calls, late updates and layout, on a clock of fixed steps.
#include "engine/anim/TweenEngine.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Screen.h"

namespace QelTest {

inline constexpr float UI_FRAME_SECONDS = 1.0f / 60;

inline void UiFrame(float pSeconds = UI_FRAME_SECONDS) {
    Engine::Time::BeginFrame(pSeconds);
    Engine::EventSystem::Instance().ProcessEvents();
    Engine::World::Instance().RunUpdate();
    Engine::TweenEngine::Default().Update(Engine::Time::deltaTime(), Engine::Time::unscaledDeltaTime());
    Engine::World::Instance().RunLateUpdate();
    Engine::LayoutRebuilder::RebuildAll();
    Engine::World::Instance().EndOfFrame();
}

inline void UiFrames(int pCount) {
    for (int i = 0; i < pCount; ++i) UiFrame();
}

// Everything such frames leave behind: tweens, the tree, input, the screen, settings, the clock.
inline void ResetUiRun() {
    Engine::TweenEngine::Default().KillAll();
    Engine::World::Instance().Reset();
    Engine::EventSystem::Instance().Reset();
    Engine::Screen::Reset();
    Engine::Settings::Instance().ClearValues();
    Engine::Time::Reset();
}

}  // namespace QelTest
