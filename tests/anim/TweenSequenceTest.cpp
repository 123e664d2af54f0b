// Sequences: timeline layout, callbacks, loops, nesting and how they end.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "tests/anim/TweenFixture.h"

namespace Engine::TweenTest {
namespace {

// Plays sequences frame by frame and checks where children and callbacks land on the timeline, how
// loops replay them and what is left when the sequence ends. Part makes a child tween that drives
// a float owned by the test, and Note makes a callback that logs a text. Both append to the shared
// log, so its order is the order in which things fired. A timeline has to be built before the
// first Step, because a started sequence refuses further children.
class TweenSequenceTest : public TweenFixture {
protected:
    std::vector<std::string> log;

    // A linear tween of pValue from 0 to 1 that logs its completion as pName.
    Tween Part(float& pValue, float pDuration, const std::string& pName) {
        // The float is captured by reference and must outlive the tween, while the name is copied
        // because the completion runs long after the caller's string is gone.
        return Tweens()
            .To([&pValue] { return pValue; }, [&pValue](float v) { pValue = v; }, 1, pDuration)
            .SetEase(Ease::Linear)
            .OnComplete([this, pName] { log.push_back(pName + " done"); });
    }
    Tween::Callback Note(const std::string& pText) {
        // The text is copied into the callback, since the temporary passed by the caller no longer
        // exists when a later Step fires it.
        return [this, pText] { log.push_back(pText); };
    }
};

TEST_F(TweenSequenceTest, AppendJoinInsertAndCallbacksLandWhereTheyShould) {
    float a = 0, b = 0, c = 0, d = 0;
    TweenSequence sequence = Tweens().Sequence();
    sequence
        .Append(Part(a, 0.2f, "a"))           // 0.0 - 0.2
        .Join(Part(b, 0.4f, "b"))             // 0.0 - 0.4
        .AppendInterval(0.1f)                 // 0.4 - 0.5
        .AppendCallback(Note("call at 0.5"))  // 0.5
        .Append(Part(c, 0.2f, "c"))           // 0.5 - 0.7
        .Insert(0.1f, Part(d, 0.1f, "d"))     // 0.1 - 0.2
        .InsertCallback(0.3f, Note("call at 0.3"))
        .OnComplete(Note("sequence done"));
    // The end is set by c, at 0.5 + 0.2. The tween and callback placed with Insert lie inside that
    // span and add nothing.
    EXPECT_FLOAT_EQ(sequence.Duration(), 0.7f);

    Step(0.1f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.25f);
    // At 0.1 s d has only just reached its place on the timeline, so it still shows its start
    // value.
    EXPECT_EQ(d, 0);
    Step(0.1f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(d, 1);
    // Both parts end at 0.2 s and complete in the same frame, a before d.
    EXPECT_EQ(log, (std::vector<std::string>{"a done", "d done"}));
    Step(0.1f);
    EXPECT_EQ(log.back(), "call at 0.3");
    // Two frames lead from 0.3 s to 0.5 s: b ends at 0.4, the callback fires at 0.5, and c begins
    // at that same moment, so it is still 0.
    Step(0.1f, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(log.back(), "call at 0.5");
    Step(0.1f);
    EXPECT_FLOAT_EQ(c, 0.5f);
    EXPECT_TRUE(sequence.IsActive());
    Step(0.1f);
    EXPECT_EQ(c, 1);
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_EQ(log, (std::vector<std::string>{"a done", "d done", "call at 0.3", "b done", "call at 0.5",
                                             "c done", "sequence done"}));
}

TEST_F(TweenSequenceTest, ChildDelaysAndLoopsTakeTheirPlaceOnTheTimeline) {
    float a = 0, b = 0;
    TweenSequence sequence = Tweens().Sequence();
    // The yoyo child takes 2 x 0.1 s and ends back on 0. The second child's delay counts as part
    // of its length, 0.2 + 0.1, which makes 0.5 s in total.
    sequence.Append(Part(a, 0.1f, "a").SetLoops(2, LoopType::Yoyo)).Append(Part(b, 0.1f, "b").SetDelay(0.2f));
    EXPECT_FLOAT_EQ(sequence.Duration(), 0.5f);
    Step(0.1f);
    EXPECT_EQ(a, 1);
    Step(0.1f);
    EXPECT_EQ(a, 0);
    // This stops at 0.4 s, exactly where b's delay ends, so b has not moved yet.
    Step(0.1f, 2);
    EXPECT_EQ(b, 0);
    Step(0.1f);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(log.back(), "b done");
}

TEST_F(TweenSequenceTest, RestartLoopsReplayTheTimelineAndItsCallbacks) {
    float a = 0;
    int passes = 0;
    // The timeline starts with a callback at 0, which makes each new pass countable.
    Tweens()
        .Sequence()
        .AppendCallback([&] { ++passes; })
        .Append(Part(a, 0.2f, "a"))
        .SetLoops(3)
        .OnComplete(Note("sequence done"));
    Step(0.1f);
    EXPECT_EQ(passes, 1);
    EXPECT_FLOAT_EQ(a, 0.5f);
    Step(0.1f);
    // At the loop boundary the next pass starts: its callback runs and the child shows its start.
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(a, 0);
    // From 0.2 s to 0.6 s: the third pass begins at 0.4, and at 0.6 no further pass follows, so
    // the child rests on its end value instead of jumping back to its start.
    Step(0.1f, 4);
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(a, 1);
    // The child completes once per pass, but the sequence's own completion fires only after the
    // last one.
    EXPECT_EQ(log, (std::vector<std::string>{"a done", "a done", "a done", "sequence done"}));
}

TEST_F(TweenSequenceTest, YoyoLoopsPlayTheTimelineBackwardsWithItsCallbacks) {
    float a = 0, b = 0;
    Tweens()
        .Sequence()
        .Append(Part(a, 0.2f, "a"))
        .AppendCallback(Note("middle"))
        .Append(Part(b, 0.2f, "b"))
        .SetLoops(2, LoopType::Yoyo);
    // The forward pass lasts 0.4 s. From here on time runs back from 0.4 towards 0, so b is undone
    // before a.
    Step(0.1f, 4);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // 0.5 s in total is position 0.3 on the way back: halfway through b and still after the end of
    // a.
    Step(0.1f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(a, 1);
    // 0.7 s in total is position 0.1, so b is fully rewound and a is halfway.
    Step(0.1f, 2);
    EXPECT_EQ(b, 0);
    EXPECT_FLOAT_EQ(a, 0.5f);
    Step(0.1f);
    EXPECT_EQ(a, 0);
    // The callback at 0.2 is crossed once in each direction and has to fire both times.
    EXPECT_EQ(std::count(log.begin(), log.end(), "middle"), 2);
    EXPECT_EQ(Tweens().ActiveCount(), 0);
}

TEST_F(TweenSequenceTest, NestedSequencePlaysInsideItsParent) {
    float a = 0, b = 0, c = 0;
    TweenSequence inner = Tweens().Sequence();
    inner.Append(Part(a, 0.1f, "a")).Append(Part(b, 0.1f, "b"));
    TweenSequence outer = Tweens().Sequence();
    // The inner sequence is appended like a plain tween of 0.2 s, giving 0.1 + 0.2 + 0.1 = 0.4 s.
    outer.AppendInterval(0.1f).Append(inner).Append(Part(c, 0.1f, "c"));
    EXPECT_FLOAT_EQ(outer.Duration(), 0.4f);
    // Children are run by their parent and leave the count of active tweens, so only the outer
    // sequence is counted.
    EXPECT_EQ(Tweens().ActiveCount(), 1);
    Step(0.1f);
    EXPECT_EQ(a, 0);
    Step(0.1f);
    EXPECT_EQ(a, 1);
    Step(0.1f, 2);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a done", "b done", "c done"}));
}

TEST_F(TweenSequenceTest, CompletingRunsTheRestOfTheTimelineOnce) {
    float a = 0, b = 0;
    TweenSequence sequence = Tweens().Sequence();
    sequence.Append(Part(a, 1, "a")).AppendCallback(Note("call")).Append(Part(b, 1, "b")).SetId("seq");
    Step(0.1f);
    // Only 0.1 s of 2 s has played. Completing puts both children on their end values and fires
    // the remaining callbacks in timeline order.
    EXPECT_EQ(Tweens().CompleteById("seq"), 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a done", "call", "b done"}));
    // Further frames must not fire anything a second time.
    Step(0.1f, 3);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(TweenSequenceTest, KillingTheSequenceFreezesItsChildrenSilently) {
    float a = 0;
    int childKills = 0, sequenceKills = 0;
    Tween child = Part(a, 1, "a").SetId("child").OnKill([&] { ++childKills; });
    TweenSequence sequence = Tweens().Sequence();
    sequence.Append(child).OnKill([&] { ++sequenceKills; });
    Step(0.5f);
    // The child follows its sequence only: its own id and handle no longer end it.
    EXPECT_EQ(Tweens().KillById("child"), 0);
    child.Kill();
    EXPECT_TRUE(child.IsActive());
    // Ending the sequence also ends the child, but the child's own OnKill stays silent and its
    // value stays where it was, at 0.5.
    sequence.Kill();
    EXPECT_FALSE(child.IsActive());
    Step(0.5f, 2);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(childKills, 0);
    EXPECT_EQ(sequenceKills, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(TweenSequenceTest, RefusesTweensThatCannotJoinItsTimeline) {
    float a = 0, b = 0, c = 0;
    Tween running = Part(a, 1, "a");
    Step(0.1f);
    TweenSequence first = Tweens().Sequence();
    // A refused child leaves the sequence as it was, so the length stays 0.
    first.Append(running);  // already started
    EXPECT_FLOAT_EQ(first.Duration(), 0);
    Tween shared = Part(b, 1, "b");
    first.Append(shared);
    TweenSequence second = Tweens().Sequence();
    second.Append(shared);  // already in a sequence
    EXPECT_FLOAT_EQ(second.Duration(), 0);
    second.Append(second);  // itself
    // Accepting this makes first the parent of second, so the next line would close a cycle and
    // must be refused.
    first.Append(second);
    second.Append(first);  // its own parent
    EXPECT_FLOAT_EQ(second.Duration(), 0);
    Step(0.1f);
    first.Append(Part(c, 1, "c"));  // the timeline has started
    // The length is still the 1 s of the shared tween; with the late child it would be 2.
    EXPECT_FLOAT_EQ(first.Duration(), 1);
}

TEST_F(TweenSequenceTest, ChildPlaysOnceEvenWhenEndless) {
    float a = 0;
    TweenSequence sequence = Tweens().Sequence();
    // An endless child would give the timeline no end, so inside a sequence it plays a single loop
    // of 0.2 s.
    sequence.Append(Part(a, 0.2f, "a").SetLoops(-1)).OnComplete(Note("sequence done"));
    EXPECT_FLOAT_EQ(sequence.Duration(), 0.2f);
    Step(0.1f, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a done", "sequence done"}));
}

TEST_F(TweenSequenceTest, RealTimeSequenceWithDelayIgnoresTheTimeScale) {
    float a = 0;
    // Only the sequence is set to real time; its child follows the sequence's clock. The delay of
    // 0.3 s plus one more frame puts a halfway.
    Tweens().Sequence().Append(Part(a, 0.2f, "a")).SetDelay(0.3f).SetUpdate(true);
    Time::SetTimeScale(0);
    Step(0.1f, 4);
    EXPECT_FLOAT_EQ(a, 0.5f);
    Step(0.1f);
    EXPECT_EQ(a, 1);
}

TEST_F(TweenSequenceTest, TargetsEndChildrenOrTheWholeSequenceSilently) {
    auto childTarget = std::make_unique<GameObject>("child");
    auto sequenceTarget = std::make_unique<GameObject>("sequence");
    float a = 0, b = 0;
    TweenSequence sequence = Tweens().Sequence();
    sequence.Append(Part(a, 0.2f, "a").SetTarget(childTarget.get()))
        .Join(Part(b, 0.4f, "b"))
        .SetTarget(sequenceTarget.get())
        .OnComplete(Note("sequence done"))
        .OnKill(Note("sequence killed"));
    Step(0.1f);
    // Losing its target stops only that child, at 0.5. The sequence plays on and takes b to 0.2 /
    // 0.4 = 0.5.
    childTarget.reset();
    Step(0.1f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    sequenceTarget.reset();
    Step(0.1f, 3);
    EXPECT_FLOAT_EQ(b, 0.5f);
    // Losing a target is neither a completion nor a kill to the callbacks, so neither of them logs
    // anything.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Tweens().ActiveCount(), 0);
}

TEST_F(TweenSequenceTest, CallbacksOnlyTimelineRunsInItsFirstFrame) {
    Tweens().Sequence().AppendCallback(Note("one")).AppendCallback(Note("two")).OnComplete(Note("done"));
    // Both callbacks sit at time 0 and the timeline has no length, so one frame runs them in order
    // and then completes.
    Step(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"one", "two", "done"}));
}

TEST_F(TweenSequenceTest, CallbackInsideTheTimelineCanKillItsSequence) {
    float a = 0;
    TweenSequence sequence = Tweens().Sequence();
    // The id is looked up when the callback runs, so it may be set later in the chain. The second
    // callback is due in the same frame and must still be skipped after the kill.
    sequence.AppendCallback([&] { Tweens().KillById("seq"); })
        .AppendCallback(Note("after the kill"))
        .Append(Part(a, 0.2f, "a"))
        .SetId("seq")
        .OnKill(Note("killed"));
    Step(0.1f, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"killed"}));
    EXPECT_EQ(a, 0);
}

}  // namespace
}  // namespace Engine::TweenTest
