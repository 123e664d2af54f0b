/*
 * Runs coroutines on the default RoutineRunner with a hand-driven clock, so that each wait can be
 * counted in frames. Start runs a routine at once up to its first wait; after that, each Step
 * advances Time and calls Update, which resumes the routines whose wait is over. The small
 * routines near the tests write to a log or to counters through pointers, and the tests compare
 * those with what should have happened by that frame. Marker shows when a coroutine frame is
 * destroyed, which is a separate question from whether the routine still counts as running. The
 * runner and the clock are shared by the process, so the fixture clears both before and after each
 * test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/routine/RoutineRunner.h"

namespace Engine {
namespace {

// Routines keep a pointer to log, which is a member and so outlives the StopAll in TearDown.
// Counters local to a test are gone by then.
class Routines : public ::testing::Test {
protected:
    void SetUp() override {
        Runner().StopAll();
        Time::Reset();
    }
    void TearDown() override {
        Runner().StopAll();
        Time::Reset();
    }

    static RoutineRunner& Runner() { return RoutineRunner::Default(); }

    // One frame as the main loop runs it: the clock, then the routines.
    static void Step(float pSeconds = 0.1f, int pFrames = 1) {
        for (int i = 0; i < pFrames; ++i) {
            // The clock has to move first: an Update without a new frame leaves a routine waiting
            // for NextFrame where it is.
            Time::BeginFrame(pSeconds);
            Runner().Update();
        }
    }

    std::vector<std::string> log;
};

// Notes when it is destroyed, to show that a routine's frame really went away.
struct Marker {
    explicit Marker(bool* pDestroyed) : destroyed(pDestroyed) {}
    ~Marker() { *destroyed = true; }
    bool* destroyed;
};

// With a count of 2, Start logs "frame 0", the first step "frame 1" and the second "end". With 0
// it reaches its end without any wait.
Routine Frames(std::vector<std::string>* pLog, int pCount) {
    for (int i = 0; i < pCount; ++i) {
        pLog->push_back("frame " + std::to_string(i));
        co_await NextFrame();
    }
    pLog->push_back("end");
}

Routine Seconds(int* pDone, float pSeconds, bool pRealTime) {
    if (pRealTime) {
        co_await WaitRealSeconds(pSeconds);
    } else {
        co_await WaitSeconds(pSeconds);
    }
    ++*pDone;
}

// The condition is taken by value, so it lives in the coroutine frame. A reference to the caller's
// temporary would dangle after the first suspension.
Routine Until(int* pDone, std::function<bool()> pCondition) {
    co_await WaitUntil(std::move(pCondition));
    ++*pDone;
}

// The marker is a local of the coroutine, so it is destroyed whether the routine ends normally or
// its suspended frame is thrown away. The counter tells how many waits were passed, which
// separates the two.
Routine Guarded(bool* pDestroyed, int* pResumed) {
    Marker marker(pDestroyed);
    co_await NextFrame();
    ++*pResumed;
    co_await WaitSeconds(10);
    ++*pResumed;
}

TEST_F(Routines, StartRunsAtOnceUpToTheFirstWaitThenOnceAFrame) {
    RoutineHandle handle = Runner().Start(nullptr, Frames(&log, 2));
    EXPECT_TRUE(handle.IsValid());
    EXPECT_EQ(log, (std::vector<std::string>{"frame 0"}));
    // An update in the same frame does not count as the next frame.
    Runner().Update();
    EXPECT_EQ(log.size(), 1u);
    Step();
    EXPECT_EQ(log.back(), "frame 1");
    EXPECT_TRUE(Runner().IsRunning(handle));
    Step();
    EXPECT_EQ(log.back(), "end");
    EXPECT_FALSE(Runner().IsRunning(handle));
    EXPECT_EQ(Runner().Count(), 0);
}

TEST_F(Routines, RoutineWithoutWaitsEndsInsideStart) {
    RoutineHandle handle = Runner().Start(nullptr, Frames(&log, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"end"}));
    EXPECT_FALSE(Runner().IsRunning(handle));
    // An empty Routine has nothing to run, so Start gives back an invalid handle.
    EXPECT_FALSE(Runner().Start(nullptr, Routine()).IsValid());
}

TEST_F(Routines, WaitsForSecondsInGameOrRealTime) {
    struct Case {
        bool realTime;
        float timeScale;
        float seconds;
        int frames;  // of 0.1 s until it resumes
    };
    // In game time each frame adds 0.1 s times the scale: at scale 2 a wait of 0.5 s sees 0.2, 0.4
    // and 0.6, so it resumes on the third frame. Real time ignores the scale, even 0. A wait of
    // zero seconds still takes one frame.
    const Case cases[] = {{false, 1, 0.5f, 5}, {false, 2, 0.5f, 3}, {false, 0.5f, 0.3f, 6},
                          {true, 0, 0.5f, 5},  {true, 4, 0.3f, 3},  {false, 1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "real " << c.realTime << " scale " << c.timeScale << " for " << c.seconds);
        Time::SetTimeScale(c.timeScale);
        int done = 0;
        Runner().Start(nullptr, Seconds(&done, c.seconds, c.realTime));
        // Stops one frame short to show that the routine does not resume early. In the zero-second
        // case this takes no steps and checks that Start itself did not finish it.
        Step(0.1f, c.frames - 1);
        EXPECT_EQ(done, 0);
        Step(0.1f);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(Routines, GameTimeWaitStallsWhileTimeIsStopped) {
    int done = 0;
    Runner().Start(nullptr, Seconds(&done, 0.2f, false));
    // Set after the wait began, so a wait follows later changes of the scale. The 100 stopped
    // frames add nothing, and the full 0.2 s is still to come.
    Time::SetTimeScale(0);
    Step(0.1f, 100);
    EXPECT_EQ(done, 0);
    Time::SetTimeScale(1);
    Step(0.1f, 2);
    EXPECT_EQ(done, 1);
}

TEST_F(Routines, WaitUntilChecksEveryFrameAndSkipsTheWaitWhenAlreadyTrue) {
    int done = 0, checks = 0;
    bool open = false;
    Runner().Start(nullptr, Until(&done, [&] {
                       ++checks;
                       return open;
                   }));
    Step(0.1f, 3);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(checks, 4);  // once when it began, then once a frame
    open = true;
    Step();
    EXPECT_EQ(done, 1);

    Runner().Start(nullptr, Until(&done, [] { return true; }));
    // The condition held at the first check, so the routine finished inside Start, without a step.
    EXPECT_EQ(done, 2);
}

TEST_F(Routines, ThrowingConditionEndsOnlyThatRoutine) {
    int done = 0, other = 0;
    bool fail = false;
    RoutineHandle failing = Runner().Start(nullptr, Until(&done, [&]() -> bool {
                                               if (fail) throw std::runtime_error("condition");
                                               return false;
                                           }));
    Runner().Start(nullptr, Seconds(&other, 0.2f, false));
    // Set only after Start, because Start already checks the condition once. The exception then
    // comes up inside Update, which must go on to the other routine.
    fail = true;
    Step(0.1f, 2);
    EXPECT_FALSE(Runner().IsRunning(failing));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(other, 1);
}

// Holds the request by shared pointer, so it stays alive for as long as the routine waits on it.
Routine Fetch(std::shared_ptr<WebRequest> pRequest, std::vector<std::string>* pLog) {
    co_await WaitFor(pRequest);
    pLog->push_back(pRequest->IsDone() ? "done: " + pRequest->ResponseText() : "not done");
}

TEST_F(Routines, WaitForResumesWhenTheRequestIsDone) {
    auto path =
        std::filesystem::temp_directory_path() / ("qel_routine_" + std::to_string(::getpid()) + ".txt");
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the request reads it.
    std::ofstream(path) << "hello";
    auto request = std::make_shared<WebRequest>(WebRequest::GET, "file://" + path.string());
    WebRequestSystem system;
    system.Send(request);
    Runner().Start(nullptr, Fetch(request, &log));
    // The limit of 1000 frames turns a request that does not finish into a failure instead of an
    // endless loop.
    for (int frame = 0; frame < 1000 && !request->IsDone(); ++frame) {
        EXPECT_TRUE(log.empty());
        Time::BeginFrame(0.016f);
        // Requests are updated before routines, so the routine resumes in the same frame in which
        // its request completes. The log can therefore be checked right after the loop.
        system.Update();
        Runner().Update();
    }
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(log, (std::vector<std::string>{"done: hello"}));
    std::filesystem::remove(path);
}

TEST_F(Routines, WaitForAnAbortedOrMissingRequestDoesNotHang) {
    auto aborted = std::make_shared<WebRequest>(WebRequest::GET, "https://127.0.0.1:1/never");
    Runner().Start(nullptr, Fetch(aborted, &log));
    EXPECT_TRUE(log.empty());
    // The request was not sent, so only Abort completes it. It then counts as done with an empty
    // response text.
    aborted->Abort();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"done: "}));
}

TEST_F(Routines, OwnerDestroyedEndsTheRoutineWithoutResumingIt) {
    auto owner = std::make_unique<GameObject>("owner");
    bool destroyed = false;
    int resumed = 0;
    RoutineHandle handle = Runner().Start(owner.get(), Guarded(&destroyed, &resumed));
    Step();
    EXPECT_EQ(resumed, 1);
    owner.reset();
    EXPECT_FALSE(Runner().IsRunning(handle));
    EXPECT_FALSE(destroyed);  // the frame goes at the next update, unresumed
    // Twenty seconds is longer than the 10 s wait, so a routine that was still alive would resume
    // here and raise the counter to 2.
    Step(20.0f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(Runner().Count(), 0);
}

TEST_F(Routines, StopByHandleAndStopAllOfAnOwner) {
    GameObject first("first"), second("second");
    bool destroyedA = false, destroyedB = false, destroyedC = false;
    int resumed = 0;
    RoutineHandle a = Runner().Start(&first, Guarded(&destroyedA, &resumed));
    RoutineHandle b = Runner().Start(&first, Guarded(&destroyedB, &resumed));
    RoutineHandle c = Runner().Start(&second, Guarded(&destroyedC, &resumed));
    EXPECT_TRUE(Runner().Stop(a));
    EXPECT_TRUE(destroyedA);
    EXPECT_FALSE(Runner().Stop(a));
    // The first routine of this owner is already stopped, so only the second is counted.
    EXPECT_EQ(Runner().StopAll(&first), 1);
    EXPECT_TRUE(destroyedB);
    EXPECT_FALSE(Runner().IsRunning(b));
    EXPECT_TRUE(Runner().IsRunning(c));
    Step();
    // Only the routine of the second owner was left to resume.
    EXPECT_EQ(resumed, 1);
    EXPECT_FALSE(Runner().Stop(RoutineHandle()));
    EXPECT_EQ(Runner().StopAll(), 1);
    EXPECT_TRUE(destroyedC);
}

// Takes a pointer to the handle because Start returns it only after the first part has run.
// Reading it is correct only after the first wait.
Routine StopsItself(RoutineHandle* pSelf, std::vector<std::string>* pLog) {
    pLog->push_back("before");
    co_await NextFrame();
    RoutineRunner::Default().Stop(*pSelf);
    pLog->push_back("still runs to its next wait");
    co_await NextFrame();
    pLog->push_back("never");
}

TEST_F(Routines, RoutineThatStopsItselfEndsAtItsNextWait) {
    RoutineHandle self;
    self = Runner().Start(nullptr, StopsItself(&self, &log));
    // The first step reaches the Stop call, and a running coroutine cannot be destroyed under
    // itself. The other two steps show that nothing resumes after that.
    Step(0.1f, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "still runs to its next wait"}));
    EXPECT_EQ(Runner().Count(), 0);
}

Routine Inner(std::vector<std::string>* pLog, bool* pDestroyed) {
    Marker marker(pDestroyed);
    pLog->push_back("inner start");
    co_await WaitSeconds(0.2f);
    pLog->push_back("inner end");
}

Routine Outer(std::vector<std::string>* pLog, bool* pInnerDestroyed) {
    pLog->push_back("outer start");
    // Awaiting a routine starts it at once, inside the same call, and the outer one stays
    // suspended until it ends.
    co_await Inner(pLog, pInnerDestroyed);
    pLog->push_back("outer after inner");
    co_await NextFrame();
    pLog->push_back("outer end");
}

TEST_F(Routines, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
    bool innerDestroyed = false;
    Runner().Start(nullptr, Outer(&log, &innerDestroyed));
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
    Step();
    EXPECT_EQ(log.size(), 2u);
    Step();
    EXPECT_EQ(log,
              (std::vector<std::string>{"outer start", "inner start", "inner end", "outer after inner"}));
    // The inner frame is gone while the outer routine is still waiting, so it does not live as
    // long as its caller.
    EXPECT_TRUE(innerDestroyed);
    Step();
    EXPECT_EQ(log.back(), "outer end");
    EXPECT_EQ(Runner().Count(), 0);
}

TEST_F(Routines, OwnerGoneWhileNestedDestroysTheWholeChain) {
    auto owner = std::make_unique<GameObject>("owner");
    bool innerDestroyed = false;
    Runner().Start(owner.get(), Outer(&log, &innerDestroyed));
    owner.reset();
    // Five frames make 0.5 s, well past the inner wait of 0.2 s, so neither level may have
    // resumed.
    Step(0.1f, 5);
    EXPECT_TRUE(innerDestroyed);
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
}

Routine Throws(std::vector<std::string>* pLog) {
    pLog->push_back("throws next frame");
    co_await NextFrame();
    throw std::runtime_error("routine failure");
}

// The exception passes through the co_await into this routine and ends it too, so the line after
// it is not reached.
Routine AwaitsAThrower(std::vector<std::string>* pLog) {
    co_await Throws(pLog);
    pLog->push_back("never after a failure");
}

TEST_F(Routines, ExceptionEndsTheRoutineAndItsAwaitersOnly) {
    int other = 0;
    RoutineHandle failing = Runner().Start(nullptr, AwaitsAThrower(&log));
    Runner().Start(nullptr, Seconds(&other, 0.2f, false));
    Step(0.1f, 2);
    EXPECT_FALSE(Runner().IsRunning(failing));
    EXPECT_EQ(log, (std::vector<std::string>{"throws next frame"}));
    EXPECT_EQ(other, 1);
}

Routine Spawner(std::vector<std::string>* pLog) {
    co_await NextFrame();
    RoutineRunner::Default().Start(nullptr, Frames(pLog, 1));
    pLog->push_back("spawned");
}

TEST_F(Routines, RoutineStartedDuringAnUpdateWaitsForTheNextFrame) {
    Runner().Start(nullptr, Spawner(&log));
    Step();
    // Start runs the new routine up to its wait before it returns, so "frame 0" comes before
    // "spawned". The update under way must not resume it again.
    EXPECT_EQ(log, (std::vector<std::string>{"frame 0", "spawned"}));
    Step();
    EXPECT_EQ(log.back(), "end");
}

Routine StopsTheOthers(const Trackable* pOwner) {
    co_await NextFrame();
    RoutineRunner::Default().StopAll(pOwner);
}

TEST_F(Routines, RoutineStoppingItsOwnersRoutinesDuringAnUpdate) {
    GameObject owner("owner");
    bool destroyed = false;
    int resumed = 0;
    // Started first so that it resumes first. The guarded routine is then destroyed before its own
    // turn in the same update, which is why its counter stays at 0.
    Runner().Start(&owner, StopsTheOthers(&owner));
    Runner().Start(&owner, Guarded(&destroyed, &resumed));
    Step();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(resumed, 0);
    // The stopping routine belongs to the same owner, so it is gone as well.
    EXPECT_EQ(Runner().Count(), 0);
}

}  // namespace
}  // namespace Engine
