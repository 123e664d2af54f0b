// Plain value tweens (no hooks) are worked out for the whole frame before any of them is shown.
// These check that this is invisible: the same values as a tween that moves one step at a time,
// and every change an earlier tween's setter or callback makes to a later one seen at once.
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "tests/anim/TweenFixture.h"

namespace Engine::TweenTest {
namespace {

class TweenFramePlan : public TweenFixture {};

// Both tweens of a pair get identical settings and are stepped together, so any difference between
// them comes from the path they take through the engine.
TEST_F(TweenFramePlan, PlainTweensShowExactlyWhatHookedTweensShow) {
    // An OnUpdate hook sends a tween down the one-at-a-time path; its twin without one is planned.
    struct Case {
        Ease ease;
        int loops;
        LoopType type;
        // All three are in seconds. A frame of 0.07 on a loop of 0.1 makes some frames cross a
        // loop boundary partway.
        float delay, duration, frame;
        bool realTime;
    };
    const Case cases[] = {
        {Ease::Linear, 1, LoopType::Restart, 0, 1, 0.1f, false},
        {Ease::OutBack, -1, LoopType::Yoyo, 0.05f, 0.3f, 1.0f / 60, false},
        {Ease::InOutElastic, 3, LoopType::Restart, 0, 0.25f, 1.0f / 30, true},
        {Ease::OutBounce, -1, LoopType::Incremental, 0.2f, 0.4f, 1.0f / 60, false},
        {Ease::InOutSine, 4, LoopType::Yoyo, 0.1f, 0.1f, 0.07f, true},
        {Ease::InExpo, 2, LoopType::Restart, 0, 0.5f, 0.125f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        float plain = 0, hooked = 0;
        // The pointer is captured by value, so each tween keeps its own variable after the loop
        // has moved on.
        for (float* value : {&plain, &hooked}) {
            Tween tween = Tweens()
                              .To([value] { return *value; }, [value](float v) { *value = v; }, 5, c.duration)
                              .SetEase(c.ease)
                              .SetDelay(c.delay)
                              .SetLoops(c.loops, c.type)
                              .SetUpdate(c.realTime);
            // An empty hook is enough: having one is what matters, not what it does.
            if (value == &hooked) tween.OnUpdate([] {});
        }
        for (int frame = 0; frame < 200; ++frame) {
            Step(c.frame);
            // The values must match exactly, without a tolerance. The assertion stops at the first
            // frame that differs, before later frames bury the cause.
            ASSERT_EQ(plain, hooked) << "frame " << frame;
        }
        // The setters point at plain and hooked, which go out of scope with this pass, so tweens
        // that are still running must end here.
        Tweens().KillAll();
        Step(0);
    }
}

TEST_F(TweenFramePlan, SetterChangingALaterTweenIsSeenInTheSameFrame) {
    float first = 0, killed = 0, paused = 0, eased = 0, completed = 0;
    int completes = 0;
    auto make = [&](float& pValue) {
        return Tweens()
            .To([&pValue] { return pValue; }, [&pValue](float v) { pValue = v; }, 1, 1)
            .SetEase(Ease::Linear);
    };
    // The setter below captures these handles by reference, so they must exist before it does.
    // They are filled in afterwards, which also places their tweens behind the one that changes
    // them.
    Tween kill, pause, ease, complete;
    make(first);
    // The first setter reaches the later tweens once they have all started.
    Tweens()
        .To([&] { return first; },
            [&](float v) {
                first = v;
                // The first frame gives 0.125 and leaves the others alone. The second gives 0.25
                // and changes them after their values for that frame could already have been
                // worked out.
                if (v < 0.25f) return;
                kill.Kill();
                pause.Pause();
                ease.SetEase(Ease::InQuad);
                complete.Complete();
            },
            1, 1)
        .SetEase(Ease::Linear);
    kill = make(killed);
    pause = make(paused);
    ease = make(eased);
    complete = make(completed).OnComplete([&] { ++completes; });
    Step(0.125f);
    Step(0.125f);
    // The killed and paused tweens keep their value from the first frame. The eased one is already
    // at 0.25 squared = 0.0625 in the frame of the change, and 0.375 squared = 0.140625 in the
    // next.
    EXPECT_FLOAT_EQ(killed, 0.125f);
    EXPECT_FLOAT_EQ(paused, 0.125f);
    EXPECT_FLOAT_EQ(eased, 0.0625f);
    EXPECT_FLOAT_EQ(completed, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(kill.IsActive());
    Step(0.125f);
    EXPECT_FLOAT_EQ(paused, 0.125f);
    EXPECT_FLOAT_EQ(eased, 0.140625f);
}

TEST_F(TweenFramePlan, SetterDestroyingALaterTweensTargetDropsItAtOnce) {
    auto target = std::make_unique<GameObject>("target");
    float first = 0, later = 0;
    int kills = 0;
    Tweens()
        .To([&] { return first; },
            [&](float v) {
                first = v;
                // This happens in the second frame. The reset in the third finds the pointer empty
                // and does nothing.
                if (v >= 0.25f) target.reset();
            },
            1, 1)
        .SetEase(Ease::Linear);
    Tween victim = Tweens()
                       .To([&] { return later; }, [&](float v) { later = v; }, 1, 1)
                       .SetEase(Ease::Linear)
                       .SetTarget(target.get())
                       .OnKill([&] { ++kills; });
    Step(0.125f, 3);
    EXPECT_FLOAT_EQ(later, 0.125f);
    EXPECT_FALSE(victim.IsActive());
    // Losing its target ends a tween without running OnKill, unlike an explicit kill. The one
    // tween still active is the first, now at 0.375.
    EXPECT_EQ(kills, 0);
    EXPECT_EQ(Tweens().ActiveCount(), 1);
}

TEST_F(TweenFramePlan, SetterKillingItsOwnTweenOrStartingOthers) {
    float self = 0, made = 0, after = 0;
    Tween own;
    std::vector<Tween> started;
    own = Tweens()
              .To([&] { return self; },
                  [&](float v) {
                      self = v;
                      if (v < 0.25f) return;
                      // The kill comes from inside the tween's own setter, which still has work to
                      // do. The engine must keep the setter and its captures alive until it
                      // returns.
                      own.Kill();
                      started.push_back(Tweens().To([&] { return made; }, [&](float m) { made = m; }, 1, 1));
                  },
                  1, 1)
              .SetEase(Ease::Linear);
    Tweens().To([&] { return after; }, [&](float v) { after = v; }, 1, 1).SetEase(Ease::Linear);
    Step(0.125f, 2);
    EXPECT_FLOAT_EQ(self, 0.25f);
    EXPECT_FLOAT_EQ(after, 0.25f);
    // One entry shows that the setter did not run again after its kill. The new tween has not
    // moved yet, as tweens made during an update start in the next frame.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(made, 0);
    Step(0.125f);
    EXPECT_FLOAT_EQ(self, 0.25f);
    EXPECT_FLOAT_EQ(after, 0.375f);
    EXPECT_GT(made, 0);
}

TEST_F(TweenFramePlan, SetterGivingItsOwnTweenAnOnUpdateRunsItAtOnce) {
    float value = 0;
    int updates = 0;
    Tween tween;
    tween = Tweens()
                .To([&] { return value; },
                    [&](float v) {
                        value = v;
                        // The hook is added in the second frame, after the value was written, and
                        // still runs in that frame. The check on updates keeps the third frame
                        // from setting it again.
                        if (v >= 0.25f && updates == 0) tween.OnUpdate([&] { ++updates; });
                    },
                    1, 1)
                .SetEase(Ease::Linear);
    Step(0.125f, 2);
    EXPECT_EQ(updates, 1);
    Step(0.125f);
    EXPECT_EQ(updates, 2);
}

TEST_F(TweenFramePlan, HookedTweenChangingALaterPlainTweenFromItsCallback) {
    float hooked = 0, later = 0;
    Tween victim;
    Tweens()
        .To([&] { return hooked; }, [&](float v) { hooked = v; }, 1, 1)
        .SetEase(Ease::Linear)
        .OnUpdate([&] {
            // The victim was made later, so it is still waiting for its turn when this runs in the
            // second frame. It must stay at 0.125 rather than show a value of 0.25 worked out
            // earlier.
            if (hooked >= 0.25f) victim.SetLoops(1).Pause();
        });
    victim = Tweens().To([&] { return later; }, [&](float v) { later = v; }, 1, 1).SetEase(Ease::Linear);
    Step(0.125f, 4);
    EXPECT_FLOAT_EQ(later, 0.125f);
    // Pausing leaves a tween active, so IsActive and IsPlaying give different answers here.
    EXPECT_TRUE(victim.IsActive());
    EXPECT_FALSE(victim.IsPlaying());
}

}  // namespace
}  // namespace Engine::TweenTest
