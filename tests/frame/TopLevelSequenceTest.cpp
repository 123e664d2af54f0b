/*
 * Runs a sequence through the facade: sending "Run" builds a new RecordingSequence, which fills
 * itself from the fixture's reports when it initializes and sends "RunComplete" when it ends. A
 * listening mediator collects those results as text. The tests then look at how many commands the
 * facade keeps, both while a sequence waits for a step and after finished ones are collected.
 */
#include <gtest/gtest.h>

#include "mvc/Facade.h"
#include "tests/frame/SequenceTestSupport.h"

namespace {

using namespace SequenceTest;

// A sequence bound to a notification name, run by the facade, as start-up runs its sequence.
class BoundSequence : public testing::Test {
protected:
    void SetUp() override {
        // Starts from an empty facade, so no command or mediator of another test answers here.
        Mvc::Facade::ResetInstance();
        Mvc::Facade::Instance().RegisterCommand("Run", [this] {
            auto sequence = std::make_unique<RecordingSequence>(events);
            // The reports are read when the sequence initializes, not here, so a test must set
            // them before it sends "Run". The steps member is overwritten by every run.
            sequence->onInitialize = [this](RecordingSequence& pSequence) { steps = pSequence.AddSteps(reports); };
            sequence->onComplete = [](bool pSuccess) {
                Mvc::Facade::Instance().SendNotification("RunComplete", pSuccess);
            };
            return sequence;
        });
        auto listener = std::make_shared<Listener>();
        // Points into the listener, which the facade holds once this function returns. It must not
        // be used after the facade is reset.
        completions = &listener->bodies;
        Mvc::Facade::Instance().RegisterMediator(listener);
    }
    void TearDown() override { Mvc::Facade::ResetInstance(); }

    struct Listener : Mvc::Mediator {
        Listener() : Mvc::Mediator("Listener") {}
        std::vector<std::string> ListNotificationInterests() const override { return {"RunComplete"}; }
        void HandleNotification(Mvc::Notification& pNote) override { bodies.push_back(pNote.GetBody().ToString()); }
        std::vector<std::string> bodies;
    };

    Events events;
    std::vector<Report> reports;
    std::vector<Step*> steps;
    std::vector<std::string>* completions = nullptr;
};

TEST_F(BoundSequence, SynchronousSequenceIsDoneWhenTheSendReturns) {
    reports = {Report::Success, Report::Success};
    Mvc::Facade::Instance().SendNotification("Run");
    EXPECT_EQ(*completions, (std::vector<std::string>{"true"}));
    EXPECT_EQ(Mvc::Facade::Instance().KeptCommandsCount(), 0u);
}

TEST_F(BoundSequence, EmptySequenceCompletesAtOnce) {
    // No reports are set, so the sequence has no steps and must complete without any being
    // reported.
    Mvc::Facade::Instance().SendNotification("Run");
    EXPECT_EQ(*completions, (std::vector<std::string>{"true"}));
    EXPECT_EQ(Mvc::Facade::Instance().KeptCommandsCount(), 0u);
}

TEST_F(BoundSequence, RunningSequenceIsKeptAliveAndOutlivesItsNotification) {
    reports = {Report::Later, Report::Later};
    Mvc::Facade::Instance().SendNotification("Run", "payload");
    EXPECT_EQ(Mvc::Facade::Instance().KeptCommandsCount(), 1u);
    // Collecting must pass over a sequence that still waits; otherwise the step pointers used
    // below would dangle.
    Mvc::Facade::Instance().CollectFinishedCommands();
    ASSERT_EQ(Mvc::Facade::Instance().KeptCommandsCount(), 1u);

    // The send has returned; the next subcommand still gets the notification's body.
    steps[0]->NotifyOwner(true);
    EXPECT_EQ(steps[1]->seenBody, "payload");
    steps[1]->NotifyOwner(true);
    EXPECT_EQ(*completions, (std::vector<std::string>{"true"}));

    Mvc::Facade::Instance().CollectFinishedCommands();
    EXPECT_EQ(Mvc::Facade::Instance().KeptCommandsCount(), 0u);
}

TEST_F(BoundSequence, EveryNotificationStartsAFreshSequence) {
    reports = {Report::Later};
    Mvc::Facade::Instance().SendNotification("Run", 1);
    // Saved now because the second send replaces the contents of steps with those of the new
    // sequence.
    Step* first = steps[0];
    Mvc::Facade::Instance().SendNotification("Run", 2);
    Step* second = steps[0];
    EXPECT_NE(first, second);
    EXPECT_EQ(Mvc::Facade::Instance().KeptCommandsCount(), 2u);
    // The later sequence finishes first, so collecting has to remove that one and keep the earlier
    // one, whose step is still used afterwards.
    second->NotifyOwner(true);
    Mvc::Facade::Instance().CollectFinishedCommands();
    EXPECT_EQ(Mvc::Facade::Instance().KeptCommandsCount(), 1u);
    first->NotifyOwner(true);
    EXPECT_EQ(*completions, (std::vector<std::string>{"true", "true"}));
}

}  // namespace
