// How tweens end: kills by id and target, completion, targets that die, delayed calls, handles,
// and callbacks that change the engine while it updates.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "tests/anim/TweenFixture.h"

namespace Engine::TweenTest {
namespace {

class TweenLifetime : public TweenFixture {
protected:
    // Callbacks hold the probe by reference and count into it, so a test can tell an update, a
    // completion and a kill apart.
    struct Probe {
        float value = 0;
        int updates = 0, completes = 0, kills = 0;
    };

    // The tween is linear from 0 to 1, so the value is the elapsed time divided by the duration.
    // Setting a hook again on the returned tween replaces the one given here, so tests that do so
    // count for themselves.
    Tween Make(Probe& pProbe, float pDuration = 1, const std::string& pId = "") {
        return Tweens()
            .To([&pProbe] { return pProbe.value; }, [&pProbe](float v) { pProbe.value = v; }, 1, pDuration)
            .SetEase(Ease::Linear)
            .SetId(pId)
            .OnUpdate([&pProbe] { ++pProbe.updates; })
            .OnComplete([&pProbe] { ++pProbe.completes; })
            .OnKill([&pProbe] { ++pProbe.kills; });
    }
};

TEST_F(TweenLifetime, KillByIdEndsOnlyThatIdAndRunsOnKill) {
    Probe a, b, other;
    Make(a, 1, "popup");
    Make(b, 1, "popup");
    Make(other, 1, "map");
    Step(0.25f);
    EXPECT_TRUE(Tweens().IsTweening("popup"));
    EXPECT_EQ(Tweens().KillById("popup"), 2);
    EXPECT_FALSE(Tweens().IsTweening("popup"));
    EXPECT_TRUE(Tweens().IsTweening("map"));
    EXPECT_EQ(Tweens().ActiveCount(), 1);
    // The surviving tween needs three more frames to reach its end. The killed ones must stay at
    // 0.25 and not complete during that time.
    Step(0.25f, 4);
    EXPECT_FLOAT_EQ(a.value, 0.25f);
    EXPECT_EQ(a.completes + b.completes, 0);
    EXPECT_EQ(a.kills + b.kills, 2);
    EXPECT_EQ(other.completes, 1);
    EXPECT_EQ(Tweens().KillById("popup"), 0);
}

TEST_F(TweenLifetime, KillWithCompleteJumpsToTheEndFirst) {
    Probe a, b;
    Make(a, 1, "id");
    Make(b, 1).SetDelay(5);
    // Completing as part of a kill runs both OnComplete and OnKill, once each, and the call
    // returns the number of tweens it ended.
    EXPECT_EQ(Tweens().KillById("id", true), 1);
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ(a.completes, 1);
    EXPECT_EQ(a.kills, 1);
    // A tween still in its delay completes too, reading its start on the way.
    EXPECT_EQ(Tweens().KillAll(true), 1);
    EXPECT_EQ(b.value, 1);
    EXPECT_EQ(b.completes, 1);
    EXPECT_EQ(Tweens().ActiveCount(), 0);
}

TEST_F(TweenLifetime, CompleteByIdAndByHandle) {
    Probe a, b;
    Make(a, 1, "x");
    Tween tb = Make(b, 1);
    EXPECT_EQ(Tweens().CompleteById("x"), 1);
    EXPECT_EQ(a.completes, 1);
    tb.Complete();
    EXPECT_EQ(b.completes, 1);
    // A completed tween is also finished for good, so OnKill runs without a separate kill. The
    // repeated calls below go to an ended tween and must not run either callback again.
    EXPECT_EQ(b.kills, 1);
    tb.Complete();
    tb.Kill();
    EXPECT_EQ(b.completes, 1);
    EXPECT_EQ(b.kills, 1);
}

TEST_F(TweenLifetime, KillByTargetEndsOnlyThatTargetsTweens) {
    GameObject first("first"), second("second");
    Probe a, b;
    Make(a).SetTarget(&first);
    Make(b).SetTarget(&second);
    EXPECT_TRUE(Tweens().IsTweening(&first));
    EXPECT_EQ(Tweens().KillByTarget(&first), 1);
    EXPECT_EQ(a.kills, 1);
    EXPECT_FALSE(Tweens().IsTweening(&first));
    EXPECT_TRUE(Tweens().IsTweening(&second));
    // Null matches nothing and returns 0, even though the second tween is still running.
    EXPECT_EQ(Tweens().KillByTarget(nullptr), 0);
}

TEST_F(TweenLifetime, TweenDiesSilentlyWithItsTarget) {
    auto target = std::make_unique<GameObject>("target");
    Probe p;
    Tween tween = Make(p, 1, "gone").SetTarget(target.get());
    Step(0.25f);
    EXPECT_EQ(p.updates, 1);
    target.reset();
    // The tween is gone as soon as its target is, without waiting for the next update.
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(Tweens().IsTweening("gone"));
    EXPECT_EQ(Tweens().ActiveCount(), 0);
    // Ten frames cover 2.5 seconds of a one-second tween, enough to expose a late update or
    // completion.
    Step(0.25f, 10);
    EXPECT_EQ(p.updates, 1);
    EXPECT_EQ(p.completes, 0);
    EXPECT_EQ(p.kills, 0);
    // Neither kills nor completes reach it any more.
    EXPECT_EQ(Tweens().KillById("gone", true), 0);
    EXPECT_EQ(p.completes, 0);
}

TEST_F(TweenLifetime, DelayedCallRunsOnceAfterItsTimeInGameOrRealTime) {
    struct Case {
        bool realTime;
        float timeScale;
        int framesOfTenthSecond;  // until a 0.5 s call runs
    };
    // At scale 2 a frame counts 0.2 seconds of game time, so 0.5 is passed in the third frame. In
    // real time the scale makes no difference, and even at 0 the call comes in the fifth.
    const Case cases[] = {{false, 1, 5}, {false, 2, 3}, {true, 0, 5}, {true, 3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "real " << c.realTime << " scale " << c.timeScale);
        Time::SetTimeScale(c.timeScale);
        int calls = 0;
        Tweens().DelayedCall(0.5f, [&] { ++calls; }).SetUpdate(c.realTime);
        // Stopping one frame short checks that the call is not early. The ten frames at the end
        // check that it does not repeat.
        Step(0.1f, c.framesOfTenthSecond - 1);
        EXPECT_EQ(calls, 0);
        Step(0.1f);
        EXPECT_EQ(calls, 1);
        Step(0.1f, 10);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(TweenLifetime, DelayedCallInGameTimeWaitsWhileTimeIsStopped) {
    int calls = 0;
    Tweens().DelayedCall(0.2f, [&] { ++calls; });
    Time::SetTimeScale(0);
    // Fifty frames are 5 seconds of real time but none of game time, which a delayed call uses
    // unless told otherwise.
    Step(0.1f, 50);
    EXPECT_EQ(calls, 0);
    Time::SetTimeScale(1);
    Step(0.1f, 2);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenLifetime, DelayedCallIsDroppedWithItsTargetOrItsId) {
    int calls = 0;
    auto target = std::make_unique<GameObject>("popup");
    Tweens().DelayedCall(0.1f, [&] { ++calls; }).SetTarget(target.get());
    Tweens().DelayedCall(0.1f, [&] { ++calls; }).SetId("entryPopupId");
    target.reset();
    // The result is 1 because the other call already went with its target. A kill that does not
    // complete must drop the call, not run it early.
    EXPECT_EQ(Tweens().KillById("entryPopupId"), 1);
    Step(0.1f, 3);
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenLifetime, StaleHandleNeverReachesANewTweenInTheSameSlot) {
    Probe first, second;
    Tween old = Make(first, 0.1f);
    Step(0.1f);  // completes, and is freed at the end of the update
    EXPECT_FALSE(old.IsActive());
    Tween fresh = Make(second, 1);
    // The freed slot may now belong to the new tween. A handle that checked only the slot would
    // kill, pause or rename that one.
    old.Kill();
    old.Pause();
    old.SetId("stale");
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_FALSE(Tweens().IsTweening("stale"));
    EXPECT_FALSE(old == fresh);
    // An empty handle is inactive and ignores everything.
    Tween none;
    // The setters on an empty handle still return something to chain on, and even a completing
    // kill has no effect.
    none.SetEase(Ease::InBack).SetLoops(3).Kill(true);
    EXPECT_FALSE(none.IsActive());
    EXPECT_FALSE(bool(none));
}

TEST_F(TweenLifetime, CallbackKillingALaterTweenStopsItBeforeItMoves) {
    Probe victim;
    float value = 0;
    Tweens().To([&] { return value; }, [&](float v) { value = v; }, 1, 1).OnUpdate([&] {
        Tweens().KillById("victim");
    });
    // The victim is made second, so its turn comes after the callback that kills it. It must not
    // move in that frame, but its OnKill still runs.
    Make(victim, 1, "victim");
    Step(0.1f);
    EXPECT_EQ(victim.updates, 0);
    EXPECT_EQ(victim.kills, 1);
    EXPECT_EQ(victim.value, 0);
}

TEST_F(TweenLifetime, CallbackKillingItsOwnTweenEndsItOnce) {
    Probe p;
    Tween tween = Make(p, 1);
    // The handle is captured by reference, and the tween is killed while its own OnUpdate is
    // running. OnKill must run once, not again when the engine comes back to the tween.
    tween.OnUpdate([&] {
        ++p.updates;
        tween.Kill();
    });
    Step(0.1f, 3);
    EXPECT_EQ(p.updates, 1);
    EXPECT_EQ(p.kills, 1);
    EXPECT_EQ(p.completes, 0);
}

TEST_F(TweenLifetime, CallbackCompletingItsOwnTweenFromOnUpdate) {
    Probe p;
    Tween tween = Make(p, 1);
    tween.OnUpdate([&] {
        // The second frame jumps from 0.2 straight to 1. The three frames after it must not
        // complete the tween again.
        if (++p.updates == 2) tween.Complete();
    });
    Step(0.1f, 5);
    EXPECT_EQ(p.value, 1);
    EXPECT_EQ(p.completes, 1);
    EXPECT_EQ(p.kills, 1);
}

TEST_F(TweenLifetime, TweensMadeByCallbacksStartInTheNextFrame) {
    std::vector<std::unique_ptr<Probe>> made;
    Probe first;
    // Enough new tweens to make the engine's lists grow while it walks them.
    Make(first, 0.1f).OnComplete([&] {
        for (int i = 0; i < 200; ++i) {
            // Each probe has its own allocation because the tweens keep its address, which growing
            // a vector of plain probes would change.
            made.push_back(std::make_unique<Probe>());
            Make(*made.back(), 0.2f);
        }
    });
    Step(0.1f);
    ASSERT_EQ(made.size(), 200u);
    EXPECT_EQ(made.front()->updates, 0);
    // The new tweens count as active at once, though they have not moved, and the one that made
    // them is already gone.
    EXPECT_EQ(Tweens().ActiveCount(), 200);
    Step(0.1f);
    // One frame of 0.1 is half of their 0.2 seconds, which shows that the frame that created them
    // was not counted.
    EXPECT_FLOAT_EQ(made.back()->value, 0.5f);
    Step(0.1f);
    EXPECT_EQ(made.back()->completes, 1);
    EXPECT_EQ(Tweens().ActiveCount(), 0);
}

TEST_F(TweenLifetime, OnCompleteCanReplaceItselfUnderTheSameId) {
    // The pattern of an animation that ends with a timed call under its own id.
    int calls = 0;
    float value = 0;
    Tweens().To([&] { return value; }, [&](float v) { value = v; }, 1, 0.2f).SetId("overlay").OnComplete([&] {
        // The order matters: killing the id after making the call would drop the new call as well.
        // The tween being completed still carries this id, so the kill must cope with it.
        Tweens().KillById("overlay");
        Tweens().DelayedCall(0.1f, [&] { ++calls; }).SetId("overlay");
    });
    Step(0.1f, 2);
    EXPECT_TRUE(Tweens().IsTweening("overlay"));
    // The call was made at the end of the second frame, so its 0.1 seconds begin with this one.
    Step(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Tweens().IsTweening("overlay"));
}

TEST_F(TweenLifetime, KillAllFromACallbackEndsEverythingIncludingTheCaller) {
    Probe a, b, c;
    Make(a, 0.1f).OnComplete([&] {
        ++a.completes;
        // The caller is in the middle of completing when it is killed, so two ways of ending meet
        // here. Its OnKill must still run just once.
        Tweens().KillAll();
    });
    Make(b);
    Make(c);
    Step(0.1f);
    EXPECT_EQ(a.completes, 1);
    EXPECT_EQ(a.kills, 1);
    EXPECT_EQ(b.kills + c.kills, 2);
    // Both were made after the first tween and are killed before their turn, so they end without a
    // single update.
    EXPECT_EQ(b.updates + c.updates, 0);
    EXPECT_EQ(Tweens().ActiveCount(), 0);
}

TEST_F(TweenLifetime, OnKillThatKillsMoreDuringAKillById) {
    Probe a, b;
    Make(a, 1, "first").OnKill([&] {
        ++a.kills;
        Tweens().KillById("second");
        // This searches for the id that the outer kill is working on. It must find nothing left to
        // end, or OnKill would call itself again.
        Tweens().KillById("first");
    });
    Make(b, 1, "second");
    // Only the tween ended by this call is counted, not the one its OnKill ended.
    EXPECT_EQ(Tweens().KillById("first"), 1);
    EXPECT_EQ(a.kills, 1);
    EXPECT_EQ(b.kills, 1);
    EXPECT_EQ(Tweens().ActiveCount(), 0);
}

TEST_F(TweenLifetime, CallbackThatDestroysItsTargetEndsTheTweenSilently) {
    auto target = std::make_unique<GameObject>("target");
    Probe p;
    Make(p, 1).SetTarget(target.get()).OnUpdate([&] {
        ++p.updates;
        // The target dies while a callback of its own tween is running, so the engine must notice
        // when the callback returns. OnKill stays silent, as with any lost target.
        target.reset();
    });
    Step(0.1f, 3);
    EXPECT_EQ(p.updates, 1);
    EXPECT_EQ(p.kills, 0);
    EXPECT_EQ(p.completes, 0);
}

TEST_F(TweenLifetime, ThrowingCallbackIsContained) {
    Probe p;
    // The exception must not get out of the update, where it would stop the frame. The tween still
    // ends normally afterwards, with OnKill run and nothing left active.
    Make(p, 0.1f).OnComplete([] { throw std::runtime_error("boom"); });
    Step(0.1f);
    EXPECT_EQ(p.kills, 1);
    EXPECT_EQ(Tweens().ActiveCount(), 0);
}

}  // namespace
}  // namespace Engine::TweenTest
