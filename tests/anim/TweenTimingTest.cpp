// Timing of single tweens: duration, delay, loops, time modes, pause, easing and value types.
#include <cmath>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "tests/anim/TweenFixture.h"

namespace Engine::TweenTest {
namespace {

// Steps single tweens through time and compares the driven value, the callbacks and the reported
// times with results worked out by hand. FloatTo builds a tween on the shared member value, and
// the tests chain further settings onto it before the first Step. Landing values are mostly
// compared exactly, because a tween has to finish on its end value itself, while values on the way
// get a tolerance. Tests that run several cases set value, and completed where they count, back
// before each case.
class TweenTiming : public TweenFixture {
protected:
    float value = 0;
    int completed = 0;

    Tween FloatTo(float pEnd, float pDuration) {
        // The start comes from the getter, so it is whatever value holds when the tween begins. No
        // ease is set here, which leaves the default one.
        return Tweens().To([this] { return value; }, [this](float v) { value = v; }, pEnd, pDuration);
    }
};

TEST_F(TweenTiming, EndsExactlyOnTheFrameItsDurationIsReached) {
    struct Case {
        float duration;
        float step;
        int frames;
    };
    // Steps such as 0.1 or 1/60 have no exact binary form, so their sum can fall just short of the
    // duration or just past it. The tween must still end on the counted frame. Two cases overshoot
    // on purpose: eight steps of 1/30 make 0.267 s against 0.25 s, and one step of 0.5 s passes
    // 0.2 s.
    const Case cases[] = {{1.0f, 0.1f, 10},  {0.5f, 1.0f / 60, 30}, {0.25f, 1.0f / 30, 8},
                          {0.45f, 0.05f, 9}, {2.0f, 1.0f / 3, 6},   {0.2f, 0.5f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " s in steps of " << c.step);
        value = 0;
        completed = 0;
        Tween tween = FloatTo(10, c.duration).SetEase(Ease::Linear).OnComplete([this] { ++completed; });
        // In the last case this asks for zero frames, so the checks below look at a tween that has
        // not moved.
        Step(c.step, c.frames - 1);
        EXPECT_EQ(completed, 0);
        EXPECT_TRUE(tween.IsActive());
        EXPECT_LT(value, 10);
        Step(c.step);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(value, 10.0f);
        EXPECT_FALSE(tween.IsActive());
        // Frames after the end must not complete it again.
        Step(c.step, 3);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTiming, MovesInProportionToElapsedTime) {
    FloatTo(4, 1).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 1);
    Step(0.25f, 2);
    EXPECT_FLOAT_EQ(value, 3);
}

TEST_F(TweenTiming, AppliesItsEase) {
    FloatTo(1, 1).SetEase(Ease::InQuad);
    // InQuad squares the progress: 0.5 x 0.5 = 0.25.
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(TweenTiming, DefaultEaseIsOutQuad) {
    FloatTo(1, 1);
    Step(0.5f);
    // OutQuad mirrors that from the end: 1 - 0.5 x 0.5 = 0.75.
    EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(TweenTiming, AnimationCurveEaseIsReadOverItsOwnTimeSpan) {
    // Keys from 2 s to 4 s: the tween's halfway point reads the curve at 3 s.
    FloatTo(10, 1).SetEase(AnimationCurve::Linear(2, 0, 4, 1));
    Step(0.5f);
    EXPECT_NEAR(value, 5, 1e-4f);
    Step(0.5f);
    EXPECT_EQ(value, 10.0f);
}

TEST_F(TweenTiming, MadeDuringAFrameItFirstMovesInTheNext) {
    // The frame is opened by hand so that the tween is created in the middle of it, before the
    // tween update of that same frame.
    Time::BeginFrame(0.1f);
    FloatTo(1, 1).SetEase(Ease::Linear);
    // This update carries 0.1 s that passed before the tween existed, so it must not count. After
    // the next frame the value is therefore 0.1 and not 0.2.
    Tweens().Update(Time::deltaTime(), Time::unscaledDeltaTime());
    EXPECT_EQ(value, 0);
    Step(0.1f);
    EXPECT_FLOAT_EQ(value, 0.1f);
}

TEST_F(TweenTiming, ReadsItsStartValueWhenItStarts) {
    FloatTo(10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    value = 5;  // changed after the tween was made, before its delay ended
    Step(0.25f, 2);
    EXPECT_EQ(value, 5);
    Step(0.5f);
    // Halfway from 5 to 10 is 7.5. A start read when the tween was made would have been 0 and
    // given 5.
    EXPECT_FLOAT_EQ(value, 7.5f);
}

TEST_F(TweenTiming, DelayHoldsTheValueAndStartsOnTime) {
    int started = 0;
    Tween tween =
        FloatTo(1, 0.5f).SetEase(Ease::Linear).SetDelay(0.3f).OnStart([&] { ++started; }).OnComplete([this] {
            ++completed;
        });
    Step(0.1f, 2);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(value, 0);
    // Elapsed time leaves the delay out, so it stays 0 while the tween waits.
    EXPECT_EQ(tween.Elapsed(), 0);
    // The third step reaches the 0.3 s delay, and OnStart fires then rather than when the tween
    // was made.
    Step(0.1f);
    EXPECT_EQ(started, 1);
    // Now at 0.7 s, which is 0.4 s into a tween of 0.5 s; the step after it ends the tween at 0.3
    // + 0.5.
    Step(0.1f, 4);
    EXPECT_EQ(completed, 0);
    Step(0.1f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(value, 1);
}

TEST_F(TweenTiming, RelativeEndIsAnOffsetFromTheStart) {
    value = 3;
    FloatTo(2, 0.5f).SetRelative();
    Step(0.5f);
    // The 2 is added to the start value of 3; as an absolute end it would have given 2.
    EXPECT_EQ(value, 5);
}

TEST_F(TweenTiming, LoopsValuesAndCompletion) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<float> valuesEveryHalfSecond;  // a linear tween from 0 to 1 over 1 s
    };
    // Each row has two samples per loop, so every second one falls on a loop boundary. Restart
    // shows 0 there except after the last loop, yoyo turns around, and incremental starts each
    // loop where the previous one ended, reaching 3 after three loops.
    const Case cases[] = {
        {"restart", 3, LoopType::Restart, {0.5f, 0, 0.5f, 0, 0.5f, 1}},  // a new loop shows its start
        {"yoyo even", 2, LoopType::Yoyo, {0.5f, 1, 0.5f, 0}},
        {"yoyo odd", 3, LoopType::Yoyo, {0.5f, 1, 0.5f, 0, 0.5f, 1}},
        {"incremental", 3, LoopType::Incremental, {0.5f, 1, 1.5f, 2, 2.5f, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value = 0;
        completed = 0;
        FloatTo(1, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([this] { ++completed; });
        for (size_t i = 0; i < c.valuesEveryHalfSecond.size(); ++i) {
            // Checked before each step, so a completion at an inner loop boundary would be caught
            // too.
            EXPECT_EQ(completed, 0) << "before step " << i;
            Step(0.5f);
            EXPECT_NEAR(value, c.valuesEveryHalfSecond[i], 1e-5f) << "after step " << i;
        }
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(Tweens().ActiveCount(), 0);
    }
}

TEST_F(TweenTiming, RestartLoopsShowTheStartAgainAfterEachLoop) {
    std::vector<float> seen;
    // OnUpdate runs once per frame after the value is set, so the list holds what each of the four
    // frames showed.
    FloatTo(1, 0.2f).SetEase(Ease::Linear).SetLoops(2).OnUpdate([&] { seen.push_back(value); });
    Step(0.1f, 4);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_NEAR(seen[0], 0.5f, 1e-5f);
    EXPECT_NEAR(seen[1], 0.0f, 1e-5f);  // exactly at the loop boundary the next loop begins
    EXPECT_NEAR(seen[2], 0.5f, 1e-5f);
    EXPECT_EQ(seen[3], 1.0f);  // the last loop ends on the end value
}

TEST_F(TweenTiming, EndlessLoopsRunUntilKilledOrCompleted) {
    Tween tween =
        FloatTo(1, 1).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([this] { ++completed; });
    // Without a last loop the total length is infinite, not zero or negative.
    EXPECT_TRUE(std::isinf(tween.Duration()));
    Step(0.5f, 43);  // 21.5 s: halfway back in the 22nd loop
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    // Elapsed(false) counts within the current loop only: 21.5 s less 21 finished loops leaves 0.5
    // s.
    EXPECT_NEAR(tween.Elapsed(false), 0.5f, 1e-4f);
    // Completing ends where the current (backward) loop ends: on the start value.
    tween.Complete();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTiming, RealTimeTweensIgnoreTheTimeScale) {
    float scaled = 0, real = 0;
    Tweens().To([&] { return scaled; }, [&](float v) { scaled = v; }, 1, 0.5f);
    Tweens().To([&] { return real; }, [&](float v) { real = v; }, 1, 0.5f).SetUpdate(true);
    Time::SetTimeScale(0);
    Step(0.1f, 5);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    // The real-time tween has finished and left; the scaled one is still waiting, because its time
    // has stood still.
    EXPECT_EQ(Tweens().ActiveCount(), 1);

    Time::SetTimeScale(2);
    // At double speed each step counts as 0.2 s: two make 0.4 s, short of the 0.5 s duration, and
    // the third passes it.
    Step(0.1f, 2);
    EXPECT_LT(scaled, 1);
    Step(0.1f, 1);
    EXPECT_EQ(scaled, 1);
}

TEST_F(TweenTiming, PauseStopsTimeAndPlayResumes) {
    Tween tween = FloatTo(1, 1).SetEase(Ease::Linear);
    Step(0.25f);
    tween.Pause();
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_TRUE(tween.IsActive());
    // These 2.5 s pass while paused and are not made up for later, so one more step after Play
    // gives 0.5 s elapsed.
    Step(0.25f, 10);
    EXPECT_FLOAT_EQ(value, 0.25f);
    tween.Play();
    EXPECT_TRUE(tween.IsPlaying());
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FLOAT_EQ(tween.Elapsed(), 0.5f);
}

TEST_F(TweenTiming, ZeroDurationLandsOnTheEndInTheFirstFrame) {
    FloatTo(7, 0).OnComplete([this] { ++completed; });
    // There is no progress to work out over zero seconds; the first frame sets the end value and
    // completes.
    Step(0.016f);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTiming, CallbackOrderStartUpdatesCompleteKill) {
    std::vector<std::string> order;
    FloatTo(1, 0.2f)
        .OnStart([&] { order.push_back("start"); })
        .OnUpdate([&] { order.push_back("update"); })
        .OnComplete([&] { order.push_back("complete"); })
        .OnKill([&] { order.push_back("kill"); });
    // The tween ends in the second frame, so the third must not add an update. OnKill also fires
    // when a tween ends by itself, after OnComplete.
    Step(0.1f, 3);
    EXPECT_EQ(order, (std::vector<std::string>{"start", "update", "update", "complete", "kill"}));
}

TEST_F(TweenTiming, VectorAndColourValues) {
    Vec2 position{0, 0};
    Vec3 scale{1, 1, 1};
    Color tint{1, 1, 1, 1};
    Tweens()
        .To([&] { return position; }, [&](Vec2 v) { position = v; }, Vec2{10, -20}, 1)
        .SetEase(Ease::Linear);
    Tweens().To([&] { return scale; }, [&](Vec3 v) { scale = v; }, Vec3{3, 3, 3}, 1).SetEase(Ease::Linear);
    Tweens()
        .To([&] { return tint; }, [&](Color c) { tint = c; }, Color{0, 0.5f, 1, 0}, 1)
        .SetEase(Ease::Linear);
    // Every component moves on its own, downwards as well: green goes from 1 to 0.5 and is at 0.75
    // halfway, y goes from 0 to -20 and is at -10.
    Step(0.5f);
    EXPECT_FLOAT_EQ(position.x, 5);
    EXPECT_FLOAT_EQ(position.y, -10);
    EXPECT_FLOAT_EQ(scale.z, 2);
    EXPECT_FLOAT_EQ(tint.r, 0.5f);
    EXPECT_FLOAT_EQ(tint.g, 0.75f);
    EXPECT_FLOAT_EQ(tint.a, 0.5f);
    Step(0.5f);
    EXPECT_EQ(position, (Vec2{10, -20}));
    EXPECT_EQ(scale, (Vec3{3, 3, 3}));
    EXPECT_EQ(tint, (Color{0, 0.5f, 1, 0}));
}

TEST_F(TweenTiming, ValueTweenHandsEveryStepToItsCallback) {
    std::vector<float> seen;
    Tweens().Value(100, 200, 0.4f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
    Step(0.1f, 4);
    ASSERT_EQ(seen.size(), 4u);
    // The callback first gets the value after one step, 100 + 100 x 0.1 / 0.4 = 125; the start
    // value itself is not handed over.
    EXPECT_FLOAT_EQ(seen[0], 125);
    EXPECT_FLOAT_EQ(seen[2], 175);
    EXPECT_EQ(seen[3], 200);
}

TEST_F(TweenTiming, AngleTurnsTheShortWayAndLandsOnTheAngleAsked) {
    struct Case {
        float from, to, halfway;
    };
    // The turn is the smaller of the two ways round and is not wrapped on the way. From 350 to 10
    // it is +20, so halfway reads 360. From 720 to 90 it is +90, so halfway reads 765.
    const Case cases[] = {{350, 10, 360}, {10, 350, 0}, {0, 90, 45}, {-170, 170, -180}, {720, 90, 765}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        value = c.from;
        Tweens()
            .ToAngle([this] { return value; }, [this](float v) { value = v; }, c.to, 1)
            .SetEase(Ease::Linear);
        Step(0.5f);
        EXPECT_NEAR(value, c.halfway, 1e-3f);
        Step(0.5f);
        // The last frame writes the angle asked for, not start plus turn: 720 + 90 would leave
        // 810, the same direction as 90 but another number.
        EXPECT_EQ(value, c.to);
    }
}

TEST_F(TweenTiming, PathStartsAtTheValueAndPassesThroughEveryPoint) {
    Vec3 at{0, 0, 0};
    std::vector<Vec3> visited;
    std::vector<Vec3> points{{0, 0, 0}, {10, 10, 0}, {20, 0, 5}};
    Tweens()
        .Path([&] { return at; }, [&](Vec3 v) { at = v; }, points, 1, 20)
        .SetEase(Ease::Linear)
        .OnUpdate([&] { visited.push_back(at); });
    Step(0.01f, 100);
    EXPECT_EQ(at, (Vec3{20, 0, 5}));
    // Finds how near the path came to a point by taking the smallest distance over the recorded
    // frames.
    auto closest = [&](Vec3 p) {
        float best = 1e9f;
        for (Vec3 v : visited) best = std::min(best, (v - p).Length());
        return best;
    };
    // The straight legs measure about 14.1 and 15, so a frame covers roughly 0.3. The middle point
    // may fall between two frames, which is why it needs a tolerance.
    EXPECT_LT(closest(points[1]), 0.3f);
    // Walked at an even speed: steps of equal time cover nearly equal distances.
    float shortest = 1e9f, longest = 0;
    for (size_t i = 1; i < visited.size(); ++i) {
        float d = (visited[i] - visited[i - 1]).Length();
        shortest = std::min(shortest, d);
        longest = std::max(longest, d);
    }
    // Without evening out the speed, stretches of a curve would be walked faster than others and
    // this ratio would grow.
    EXPECT_LT(longest / shortest, 1.2f);
}

TEST_F(TweenTiming, PathLoopsYoyoBackToTheStart) {
    Vec3 at{1, 1, 0};
    Tweens()
        .Path([&] { return at; }, [&](Vec3 v) { at = v; }, {{5, 1, 0}, {5, 5, 0}}, 0.5f)
        .SetLoops(2, LoopType::Yoyo);
    Step(0.5f);
    EXPECT_EQ(at, (Vec3{5, 5, 0}));
    Step(0.5f);
    EXPECT_EQ(at, (Vec3{1, 1, 0}));
}

TEST_F(TweenTiming, DurationAndElapsedReportLoopsAndDelay) {
    Tween tween = FloatTo(1, 0.5f).SetDelay(1).SetLoops(3);
    // The total covers the loops, 3 x 0.5 s, but not the 1 s of delay.
    EXPECT_FLOAT_EQ(tween.Duration(), 1.5f);
    EXPECT_FLOAT_EQ(tween.Duration(false), 0.5f);
    Step(0.25f, 7);  // 1 s of delay, then 0.75 s
    EXPECT_FLOAT_EQ(tween.Elapsed(), 0.75f);
    // 0.75 s is 0.25 s into the second loop.
    EXPECT_FLOAT_EQ(tween.Elapsed(false), 0.25f);
}

}  // namespace
}  // namespace Engine::TweenTest
