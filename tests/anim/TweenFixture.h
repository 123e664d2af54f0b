#pragma once
// A clean default tween engine and clock for every test, and frame stepping as the main loop does it.
#include <gtest/gtest.h>

#include "engine/anim/TweenEngine.h"
#include "engine/core/Time.h"

namespace Engine::TweenTest {

class TweenFixture : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static TweenEngine& Tweens() { return TweenEngine::Default(); }

    // Runs pFrames frames of pSeconds each (unscaled): the clock first, then the tweens.
    static void Step(float pSeconds, int pFrames = 1) {
        for (int i = 0; i < pFrames; ++i) {
            Time::BeginFrame(pSeconds);
            Tweens().Update(Time::deltaTime(), Time::unscaledDeltaTime());
        }
    }

private:
    static void Reset() {
        Tweens().KillAll();
        Time::Reset();
        // Frees what the kills left behind.
        Tweens().Update(0, 0);
    }
};

}  // namespace Engine::TweenTest
