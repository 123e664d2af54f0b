#pragma once
// A command that runs a list of subcommands, at most a given number at a time, and completes when
// the last of them has reported back. Sequences nest: a sequence can be a subcommand of another.
#include <memory>
#include <optional>
#include <vector>

#include "app/frame/Command.h"
#include "app/frame/IndexSet.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {

class CommandSequence : public Command {
public:
    CommandSequence() = default;

    void Execute(Mvc::Notification& pNotification) override;
    // False from Execute until Complete has run, so the facade keeps a running top-level sequence.
    bool IsFinished() const override;

    // Appends the command, becomes its owner and queues it; returns its position.
    int AddSubcommand(std::unique_ptr<Command> pCommand);
    // The cap is never below 1; returns the cap that was set.
    int SetMaxParallelCommands(int pMax);
    Command* SubcommandAtIndex(int pIndex) const;

    // Called by a subcommand through NotifyOwner. A report from a command that is not running (not a
    // subcommand, or one that already reported) is ignored.
    virtual void NotifyComplete(Command* pCommand, bool pSuccess);
    // Cancels the running subcommands; the sequence then completes with false.
    virtual void HaltSequence();

    // Completed share of all subcommands; 0 while there are none.
    double Progress() const;
    int MaxParallelCommands() const { return _maxParallelCommands; }
    // The notification every subcommand is executed with; nullptr before Execute.
    Mvc::Notification* NotificationReference() const { return _notificationRef; }
    int RunningCommandsCount() const { return _runningCommandsSet.Count(); }
    int CompletedCommandsCount() const { return _completedCommandsSet.Count(); }
    int QueuedCommandsCount() const { return _queuedCommandsSet.Count(); }
    int TotalCommandsCount() const;
    // New lists of the subcommands in each set, in ascending position order.
    std::vector<Command*> RunningCommands() const;
    std::vector<Command*> QueuedCommands() const;
    std::vector<Command*> CompletedCommands() const;
    bool IsRunning() const { return _isRunning; }

protected:
    // Run by Execute before the first subcommand starts: the place to set the cap and add subcommands.
    virtual void Initialize();
    // Run once when the sequence is done; the base reports pSuccess to the owner. Overrides call it.
    virtual void Complete(bool pSuccess);

private:
    void StartSubcommands();
    void Finish(bool pSuccess);
    std::vector<Command*> CommandsIn(const IndexSet& pSet) const;

    bool _isRunning = false;
    bool _successState = true;
    bool _hasCompleted = false;
    int _maxParallelCommands = 1;
    IndexSet _runningCommandsSet;
    IndexSet _completedCommandsSet;
    IndexSet _queuedCommandsSet;
    Mvc::Notification* _notificationRef = nullptr;
    // A top-level sequence outlives the send that started it, so it works on its own copy of the
    // notification; a nested one shares its owner's.
    std::optional<Mvc::Notification> _ownNotification;
    std::vector<std::unique_ptr<Command>> _subcommands;
};

}  // namespace Obrin::QELWorld
