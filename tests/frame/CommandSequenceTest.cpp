/*
 * Pins down how a command sequence starts, counts and completes its subcommands. Start queues
 * scripted steps and executes the sequence: steps that report at once carry it forward within that
 * call, while steps set to Later wait until the test calls NotifyOwner by hand. Starts and
 * completion land in one event list, so their order can be checked, and the raw step pointers let
 * a test look into the steps afterwards.
 */
#include <gtest/gtest.h>

#include "tests/frame/SequenceTestSupport.h"

namespace {

using namespace SequenceTest;

// Turns commands into their positions in pSteps, keeping the order of pCommands, so lists of
// pointers can be compared as text. A command that is not among the steps is left out, which shows
// up as a shorter list.
std::vector<std::string> Names(const std::vector<Command*>& pCommands, const std::vector<Step*>& pSteps) {
    std::vector<std::string> names;
    for (Command* command : pCommands) {
        for (std::size_t i = 0; i < pSteps.size(); ++i) {
            if (pSteps[i] == command) names.push_back(std::to_string(i));
        }
    }
    return names;
}

class Sequence : public testing::Test {
protected:
    // Runs a sequence whose Initialize sets the cap and adds one step per report.
    std::vector<Step*> Start(const std::vector<Report>& pReports, int pCap = 1) {
        // The callback is stored in the sequence and outlives this call, so the reports and the
        // cap are captured by value; references to the parameters would dangle.
        sequence.onInitialize = [&, pReports, pCap](RecordingSequence& pSequence) {
            pSequence.SetMaxParallelCommands(pCap);
            steps = pSequence.AddSteps(pReports);
        };
        sequence.Execute(notification);
        return steps;
    }

    // The sequence keeps writing to the event list it is given here, so events must be declared
    // first: it is then built before the sequence and destroyed after it.
    Events events;
    RecordingSequence sequence{events};
    Mvc::Notification notification{"Start", 7};
    std::vector<Step*> steps;
};

// With a cap of 1, step 1 starts inside the report of step 0, and step 2 inside that of step 1.
// Completion therefore runs while all three Execute calls are still on the stack, so a completion
// handler must not assume that the steps have returned.
TEST_F(Sequence, SynchronousReportsRunInOrderAndCompleteFromInsideTheLastReport) {
    std::vector<bool> stillExecuting;
    sequence.onComplete = [&](bool) {
        for (Step* step : steps) stillExecuting.push_back(step->inExecute);
    };
    Start({Report::Success, Report::Success, Report::Success});
    EXPECT_EQ(events, (Events{"exec:0", "exec:1", "exec:2", "complete:true"}));
    EXPECT_EQ(stillExecuting, (std::vector<bool>{true, true, true})) << "each start nests in the report before";
    EXPECT_TRUE(sequence.IsFinished());
    EXPECT_DOUBLE_EQ(sequence.Progress(), 1.0);
}

TEST_F(Sequence, SubcommandsRunWithTheSequencesNotification) {
    Start({Report::Success, Report::Success});
    EXPECT_EQ(steps[0]->seenBody, "7");
    EXPECT_EQ(steps[1]->seenBody, "7");
    EXPECT_EQ(steps[0]->Owner(), &sequence);
    EXPECT_TRUE(steps[0]->HasOwner());
}

// Two of three steps fail and the sequence still completes with true: a step's result is not
// passed on as the sequence's own.
TEST_F(Sequence, FailedReportsDoNotChangeTheResult) {
    Start({Report::Failure, Report::Success, Report::Failure});
    EXPECT_EQ(sequence.completions, (std::vector<bool>{true}));
}

// The second report of step 0 must not count as a report of step 1, which has started by then. One
// command stays completed and one running, and the doubled report of the last step completes the
// sequence only once.
TEST_F(Sequence, SecondReportIsIgnored) {
    Start({Report::Twice, Report::Later});
    EXPECT_EQ(steps[1]->executeCount, 1);
    EXPECT_EQ(sequence.CompletedCommandsCount(), 1);
    EXPECT_EQ(sequence.RunningCommandsCount(), 1);
    steps[1]->NotifyOwner(true);
    steps[1]->NotifyOwner(true);
    EXPECT_EQ(sequence.completions, (std::vector<bool>{true}));
}

// Three reports must change nothing: one from a step that was never added, one with a null
// command, and one from a step still in the queue because the cap is 1. Accepting the last would
// finish a step that has never executed.
TEST_F(Sequence, ReportsFromCommandsThatAreNotRunningAreIgnored) {
    Start({Report::Later, Report::Later});
    Step stranger("stranger", events);
    sequence.NotifyComplete(&stranger, true);
    sequence.NotifyComplete(nullptr, true);
    steps[1]->NotifyOwner(true);  // still queued
    EXPECT_EQ(sequence.RunningCommandsCount(), 1);
    EXPECT_EQ(sequence.QueuedCommandsCount(), 1);
    EXPECT_EQ(sequence.CompletedCommandsCount(), 0);
    EXPECT_EQ(steps[1]->executeCount, 0);
    EXPECT_TRUE(sequence.completions.empty());
}

TEST_F(Sequence, CapLimitsHowManyRunAtOnce) {
    Start({Report::Later, Report::Later, Report::Later, Report::Later}, 2);
    EXPECT_EQ(Names(sequence.RunningCommands(), steps), (Events{"0", "1"}));
    EXPECT_EQ(Names(sequence.QueuedCommands(), steps), (Events{"2", "3"}));
    EXPECT_TRUE(sequence.CompletedCommands().empty());
    EXPECT_EQ(sequence.TotalCommandsCount(), 4);
    EXPECT_DOUBLE_EQ(sequence.Progress(), 0.0);

    // The finished step frees one of the two places and step 2, the head of the queue, takes it.
    // One of four is completed, hence a progress of 0.25.
    steps[1]->NotifyOwner(true);
    EXPECT_EQ(Names(sequence.RunningCommands(), steps), (Events{"0", "2"}));
    EXPECT_EQ(Names(sequence.QueuedCommands(), steps), (Events{"3"}));
    EXPECT_EQ(Names(sequence.CompletedCommands(), steps), (Events{"1"}));
    EXPECT_DOUBLE_EQ(sequence.Progress(), 0.25);

    steps[0]->NotifyOwner(true);
    EXPECT_EQ(Names(sequence.RunningCommands(), steps), (Events{"2", "3"}));
    // Step 3 finishes before step 2 with the queue already empty. Completion has to wait for the
    // last running step, not for the last one started.
    steps[3]->NotifyOwner(true);
    EXPECT_TRUE(sequence.completions.empty());
    steps[2]->NotifyOwner(true);
    EXPECT_EQ(sequence.completions, (std::vector<bool>{true}));
    EXPECT_EQ(events, (Events{"exec:0", "exec:1", "exec:2", "exec:3", "complete:true"}));
}

TEST_F(Sequence, CapIsNeverBelowOne) {
    // The setter returns the cap now in force, not the one asked for: 0 and -5 both become 1,
    // since a cap below one could never start a step.
    for (auto [asked, set] : {std::pair{0, 1}, {-5, 1}, {1, 1}, {3, 3}}) {
        EXPECT_EQ(sequence.SetMaxParallelCommands(asked), set) << asked;
        EXPECT_EQ(sequence.MaxParallelCommands(), set) << asked;
    }
}

TEST_F(Sequence, SubcommandAtIndex) {
    Start({Report::Later, Report::Later});
    EXPECT_EQ(sequence.SubcommandAtIndex(0), steps[0]);
    EXPECT_EQ(sequence.SubcommandAtIndex(1), steps[1]);
    EXPECT_EQ(sequence.SubcommandAtIndex(2), nullptr);
    EXPECT_EQ(sequence.SubcommandAtIndex(-1), nullptr);
}

// IsRunning stays true after the sequence has finished, so code that wants to know whether work is
// left has to ask IsFinished.
TEST_F(Sequence, StateBeforeAndDuringTheRun) {
    EXPECT_FALSE(sequence.IsRunning());
    EXPECT_EQ(sequence.NotificationReference(), nullptr);
    Start({Report::Later});
    EXPECT_TRUE(sequence.IsRunning());
    EXPECT_FALSE(sequence.IsFinished());
    ASSERT_NE(sequence.NotificationReference(), nullptr);
    EXPECT_EQ(sequence.NotificationReference()->GetName(), "Start");
    steps[0]->NotifyOwner(true);
    EXPECT_TRUE(sequence.IsFinished());
    EXPECT_TRUE(sequence.IsRunning()) << "only a halt clears it";
}

// With no steps there is no report to trigger completion, so Execute itself has to complete the
// sequence. Progress stays at 0.0 here, so it cannot serve as a test for being finished.
TEST_F(Sequence, EmptySequenceCompletesAtOnceWithTrue) {
    Start({});
    EXPECT_EQ(events, (Events{"complete:true"}));
    EXPECT_TRUE(sequence.IsFinished());
    EXPECT_DOUBLE_EQ(sequence.Progress(), 0.0);
}

// The outer sequence gets its own event list, which keeps its entries out of the list checked for
// the inner one. The step added after the inner sequence runs only once that has reported to its
// owner.
TEST_F(Sequence, CompletionIsReportedToTheOwner) {
    Events outerEvents;
    RecordingSequence outer(outerEvents);
    Step* after = nullptr;
    outer.onInitialize = [&](RecordingSequence& pOuter) {
        auto inner = std::make_unique<RecordingSequence>(events);
        inner->onInitialize = [&](RecordingSequence& pInner) {
            pInner.AddSteps({Report::Success})[0]->onExecute = [](Mvc::Notification& pNote) {
                pNote.SetBody("from inside");
            };
        };
        pOuter.AddSubcommand(std::move(inner));
        after = pOuter.AddSteps({Report::Success})[0];
    };
    outer.Execute(notification);
    EXPECT_EQ(events, (Events{"exec:0", "complete:true"}));
    EXPECT_EQ(outer.completions, (std::vector<bool>{true}));
    // The nested sequence works on the outer one's notification, so its change is seen later on.
    EXPECT_EQ(after->seenBody, "from inside");
    auto* inner = dynamic_cast<RecordingSequence*>(outer.SubcommandAtIndex(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->NotificationReference(), outer.NotificationReference());
}

// A command without an owner can still be told to report: NotifyOwner then answers false. A plain
// Command refuses Cancel and counts as finished from the start.
TEST(CommandBase, WithoutOwner) {
    Events events;
    Step step("alone", events, Report::Later);
    EXPECT_FALSE(step.HasOwner());
    EXPECT_EQ(step.Owner(), nullptr);
    EXPECT_FALSE(step.NotifyOwner(true));
    Obrin::QELWorld::Command plain;
    EXPECT_FALSE(plain.Cancel());
    EXPECT_TRUE(plain.IsFinished());
}

}  // namespace
