/*
 * Checks how the facade ties a notification name to a command factory and how long the resulting
 * commands live. Sending a bound name creates a new command, executes it before mediators are
 * told, then drops it if it is finished or keeps it otherwise. Kept commands go only when finished
 * ones are collected outside a delivery, or when the facade itself is reset. Instances report to a
 * shared journal, since the tests must judge them after they have been destroyed.
 */
#include <gtest/gtest.h>

#include "tests/mvc/FacadeTestSupport.h"

namespace {

using FacadeTest::FacadeFixture;
using FacadeTest::RecordingMediator;
using Strings = std::vector<std::string>;

// What every command instance did, so the tests can tell instances apart after they are gone.
struct CommandJournal {
    int created = 0;
    int destroyed = 0;
    Strings executions;
};

// Numbers itself from the journal's creation count, so the first instance is 1 and "2:two" means
// the second instance ran with the body "two". The destructor writes to the journal as well, so
// the journal must outlive every instance.
class JournalCommand : public Mvc::Command {
public:
    JournalCommand(CommandJournal& pJournal, bool pFinishesAtOnce)
        : _journal(pJournal), _id(++pJournal.created), _finished(pFinishesAtOnce) {}
    ~JournalCommand() override { ++_journal.destroyed; }

    void Execute(Mvc::Notification& pNotification) override {
        ++_executeCount;
        // The entry is made before the hook runs, so it shows the body as it arrived, and a nested
        // send inside the hook is logged after its outer command.
        _journal.executions.push_back(std::to_string(_id) + ":" + pNotification.GetBody().ToString());
        if (onExecute) onExecute(*this, pNotification);
    }
    bool IsFinished() const override { return _finished; }

    void Finish() { _finished = true; }
    int ExecuteCount() const { return _executeCount; }

    std::function<void(JournalCommand&, Mvc::Notification&)> onExecute;

private:
    CommandJournal& _journal;
    int _id;
    bool _finished;
    int _executeCount = 0;
};

class CommandBinding : public FacadeFixture {
protected:
    void Bind(const std::string& pName, bool pFinishesAtOnce) {
        GetFacade().RegisterCommand(pName, [this, pFinishesAtOnce] {
            auto command = std::make_unique<JournalCommand>(journal, pFinishesAtOnce);
            // The pointer does not own the command. It is valid only while the facade keeps the
            // instance, so it must not be used after a finished command has been dropped or
            // collected.
            kept.push_back(command.get());
            return command;
        });
    }

    CommandJournal journal;
    std::vector<JournalCommand*> kept;
};

TEST_F(CommandBinding, FreshInstancePerNotificationExecutedWithIt) {
    Bind("C", true);
    GetFacade().SendNotification("C", 1);
    GetFacade().SendNotification("C", "two");
    EXPECT_EQ(journal.executions, (Strings{"1:1", "2:two"}));
    EXPECT_EQ(journal.destroyed, 2) << "a finished command is dropped once Execute returns";
    EXPECT_EQ(GetFacade().KeptCommandsCount(), 0u);
}

TEST_F(CommandBinding, TemplateBindingCreatesTheClass) {
    // A local class can't use the test's ordinary local variables, hence the static. It is set
    // back to 0 below because it would otherwise carry over when the test is repeated in one
    // process.
    static int executed = 0;
    struct Counter : Mvc::Command {
        void Execute(Mvc::Notification&) override { ++executed; }
    };
    executed = 0;
    GetFacade().RegisterCommand<Counter>("C");
    GetFacade().SendNotification("C");
    GetFacade().SendNotification("C");
    EXPECT_EQ(executed, 2);
}

TEST_F(CommandBinding, RunsBeforeTheMediatorsAndItsBodyChangeReachesThem) {
    Bind("C", true);
    auto mediator = Register("M", {"C"});
    std::string seen;
    mediator->onHandle = [&](RecordingMediator&, Mvc::Notification& pNote) { seen = pNote.GetBody().ToString(); };
    // Registering the name again replaces the plain binding above. The mediator was registered
    // earlier and still hears the notification after the command.
    GetFacade().RegisterCommand("C", [this] {
        auto command = std::make_unique<JournalCommand>(journal, true);
        command->onExecute = [this](JournalCommand&, Mvc::Notification& pNote) {
            log.push_back("command");
            pNote.SetBody(std::vector<int>{1, 2});
        };
        return command;
    });
    GetFacade().SendNotification("C");
    EXPECT_EQ(log, (Strings{"command", "M:C"}));
    EXPECT_EQ(seen, "[1,2]");
}

TEST_F(CommandBinding, RemovedOrReplacedBindingCreatesNothingMore) {
    Bind("C", true);
    GetFacade().SendNotification("C");
    GetFacade().RemoveCommand("C");
    GetFacade().SendNotification("C");
    EXPECT_EQ(journal.created, 1);

    int other = 0;
    Bind("C", true);
    // The binding made one line above is replaced before anything is sent, so the journal's count
    // stays at 1.
    GetFacade().RegisterCommand("C", [&other] {
        ++other;
        return std::make_unique<Mvc::Command>();
    });
    GetFacade().SendNotification("C");
    EXPECT_EQ(journal.created, 1);
    EXPECT_EQ(other, 1);
}

TEST_F(CommandBinding, FactoryReturningNothingIsSkipped) {
    auto mediator = Register("M", {"C"});
    GetFacade().RegisterCommand("C", [] { return std::unique_ptr<Mvc::Command>(); });
    GetFacade().SendNotification("C");
    // A factory that yields no command must not stop the notification from reaching the mediators.
    EXPECT_EQ(mediator->received.size(), 1u);
}

TEST_F(CommandBinding, UnfinishedCommandIsKeptUntilCollectedAfterItFinishes) {
    Bind("C", false);
    GetFacade().SendNotification("C");
    GetFacade().SendNotification("C");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(GetFacade().KeptCommandsCount(), 2u);

    GetFacade().CollectFinishedCommands();
    EXPECT_EQ(journal.destroyed, 0) << "still working";

    // Finishing only sets a flag. After the next collection this pointer is dangling, which is why
    // only the second command is examined from there on.
    kept[0]->Finish();
    EXPECT_EQ(journal.destroyed, 0) << "finishing alone never deletes: the command may be on the stack";
    GetFacade().CollectFinishedCommands();
    EXPECT_EQ(journal.destroyed, 1);
    EXPECT_EQ(GetFacade().KeptCommandsCount(), 1u);
    EXPECT_EQ(kept[1]->ExecuteCount(), 1);

    kept[1]->Finish();
    GetFacade().CollectFinishedCommands();
    EXPECT_EQ(journal.destroyed, 2);
    EXPECT_EQ(GetFacade().KeptCommandsCount(), 0u);
}

TEST_F(CommandBinding, CollectingDuringDeliveryWaits) {
    Bind("C", false);
    GetFacade().SendNotification("C");
    kept[0]->Finish();
    auto mediator = Register("M", {"Frame"});
    mediator->onHandle = [&](RecordingMediator&, Mvc::Notification&) { GetFacade().CollectFinishedCommands(); };
    GetFacade().SendNotification("Frame");
    // The send has already returned here and the command still exists: the request made during
    // delivery was not carried out afterwards, and it takes another call outside a delivery.
    EXPECT_EQ(journal.destroyed, 0);
    GetFacade().CollectFinishedCommands();
    EXPECT_EQ(journal.destroyed, 1);
}

TEST_F(CommandBinding, KeptCommandsGoWithTheFacade) {
    Bind("C", false);
    GetFacade().SendNotification("C");
    // The command never finished, so this is the one way shown here in which an unfinished one is
    // destroyed.
    Mvc::Facade::ResetInstance();
    EXPECT_EQ(journal.destroyed, 1);
}

TEST_F(CommandBinding, CommandSendingItsOwnNameNestsAFreshInstance) {
    Bind("C", true);
    GetFacade().RegisterCommand("C", [this] {
        auto command = std::make_unique<JournalCommand>(journal, true);
        command->onExecute = [this](JournalCommand&, Mvc::Notification& pNote) {
            // The bodies run 0, 1, 2 and the last sends nothing more. Each send happens while the
            // outer command is still executing, so every level needs its own instance.
            if (*pNote.GetBody().AsInt() < 2) GetFacade().SendNotification("C", *pNote.GetBody().AsInt() + 1);
        };
        return command;
    });
    GetFacade().SendNotification("C", 0);
    EXPECT_EQ(journal.executions, (Strings{"1:0", "2:1", "3:2"}));
    EXPECT_EQ(journal.destroyed, 3);
}

}  // namespace
