/*
 * Checks what halting does to a sequence before, during and after its run. A halt cancels the
 * running steps but does not complete the sequence by itself: completion follows once the
 * outstanding steps have reported, and then carries false. Start leaves the steps waiting, so each
 * test decides when they report.
 */
#include <gtest/gtest.h>

#include "tests/frame/SequenceTestSupport.h"

namespace {

using namespace SequenceTest;

class Halt : public testing::Test {
protected:
    std::vector<Step*> Start(const std::vector<Report>& pReports, int pCap) {
        sequence.onInitialize = [&, pReports, pCap](RecordingSequence& pSequence) {
            pSequence.SetMaxParallelCommands(pCap);
            steps = pSequence.AddSteps(pReports);
        };
        sequence.Execute(notification);
        // Dropping the entries of the start lets the tests compare only what the halt and later
        // reports add. The sequence's completions list is not cleared.
        events.clear();
        return steps;
    }

    Events events;
    RecordingSequence sequence{events};
    Mvc::Notification notification{"Start"};
    std::vector<Step*> steps;
};

TEST_F(Halt, BeforeExecuteDoesNothing) {
    sequence.HaltSequence();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(sequence.IsFinished());
}

// IsRunning turns false at once, while completion waits for the third report. The reports arrive
// in the order 2, 0, 1, so the order of cancelling does not matter to it.
TEST_F(Halt, CancelsRunningInOrderAndCompletesFalseOnceTheyReport) {
    Start({Report::Later, Report::Later, Report::Later}, 3);
    sequence.HaltSequence();
    EXPECT_EQ(events, (Events{"cancel:0", "cancel:1", "cancel:2"}));
    EXPECT_FALSE(sequence.IsRunning());
    EXPECT_TRUE(sequence.completions.empty());
    steps[2]->NotifyOwner(true);
    steps[0]->NotifyOwner(true);
    steps[1]->NotifyOwner(true);
    EXPECT_EQ(sequence.completions, (std::vector<bool>{false}));
}

// Step 0 reports while the halt is still going through the running steps. Step 1 must be cancelled
// all the same, and completion must come once, after both.
TEST_F(Halt, SubcommandsReportingFromCancelCompleteItOnceWithFalse) {
    Start({Report::Later, Report::Later}, 2);
    for (Step* step : steps) step->reportOnCancel = true;
    sequence.HaltSequence();
    EXPECT_EQ(events, (Events{"cancel:0", "cancel:1", "complete:false"}));
}

TEST_F(Halt, SecondHaltAndHaltAfterCompletionDoNothing) {
    Start({Report::Later}, 1);
    steps[0]->NotifyOwner(true);
    sequence.HaltSequence();
    sequence.HaltSequence();
    EXPECT_EQ(sequence.completions, (std::vector<bool>{true}));
    EXPECT_EQ(events, (Events{"complete:true"}));
}

// The queue is left as it is: a later report still starts the waiting subcommands.
TEST_F(Halt, QueuedSubcommandsStillStartAfterAHalt) {
    Start({Report::Later, Report::Later}, 1);
    sequence.HaltSequence();
    steps[0]->NotifyOwner(true);
    EXPECT_EQ(steps[1]->executeCount, 1);
    steps[1]->NotifyOwner(true);
    // The halt is remembered across the late start: step 1 runs and reports success, yet the
    // result stays false.
    EXPECT_EQ(sequence.completions, (std::vector<bool>{false}));
}

}  // namespace
