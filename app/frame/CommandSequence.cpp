/*
 * Runs subcommands by moving their positions through three index sets: queued, running and
 * completed. Execute clears the state, lets Initialize fill the queue and has StartSubcommands
 * fill the free slots. Each report through NotifyComplete then moves one position on and either
 * starts more or finishes. Finish calls Complete, which tells an owning sequence, so nested
 * sequences complete from the inside out.
 */
#include "app/frame/CommandSequence.h"

#include <algorithm>

namespace Obrin::QELWorld {

void CommandSequence::Execute(Mvc::Notification& pNotification) {
    _isRunning = true;
    _successState = true;
    _hasCompleted = false;
    // Destroys the subcommands of an earlier run, so pointers obtained from that run are no longer
    // valid. The index sets below must be emptied as well, since they hold positions in this list.
    _subcommands.clear();
    if (HasOwner()) {
        _notificationRef = &pNotification;
    } else {
        _ownNotification.emplace(pNotification);
        _notificationRef = &*_ownNotification;
    }
    _maxParallelCommands = 1;
    _runningCommandsSet = IndexSet();
    _completedCommandsSet = IndexSet();
    _queuedCommandsSet = IndexSet();

    // Must follow the resets, which would wipe a cap or subcommands set before Execute.
    Initialize();
    // Nothing would ever report back to an empty sequence.
    if (TotalCommandsCount() == 0) {
        Finish(_successState);
        return;
    }
    StartSubcommands();
}

bool CommandSequence::IsFinished() const { return _hasCompleted; }

int CommandSequence::AddSubcommand(std::unique_ptr<Command> pCommand) {
    pCommand->SetOwner(this);
    _subcommands.push_back(std::move(pCommand));
    const int index = static_cast<int>(_subcommands.size()) - 1;
    // Only queues the command; it starts when StartSubcommands next finds a free slot.
    _queuedCommandsSet.AddIndex(index);
    return index;
}

int CommandSequence::SetMaxParallelCommands(int pMax) {
    _maxParallelCommands = std::max(1, pMax);
    return _maxParallelCommands;
}

Command* CommandSequence::SubcommandAtIndex(int pIndex) const {
    if (pIndex < 0 || pIndex >= TotalCommandsCount()) return nullptr;
    return _subcommands[static_cast<std::size_t>(pIndex)].get();
}

// The success flag is not read: a subcommand's failure does not change the sequence's result. With
// a cap of 2 and three subcommands, 0 and 1 start and 2 waits; the report of 0 starts 2, and
// Finish runs once 1 and 2 have both reported.
void CommandSequence::NotifyComplete(Command* pCommand, bool) {
    auto found = std::find_if(_subcommands.begin(), _subcommands.end(),
                              [pCommand](const std::unique_ptr<Command>& pSubcommand) {
                                  return pSubcommand.get() == pCommand;
                              });
    if (found == _subcommands.end()) return;
    const int index = static_cast<int>(found - _subcommands.begin());
    if (!_runningCommandsSet.HasIndex(index)) return;

    _runningCommandsSet.RemoveIndex(index);
    _completedCommandsSet.AddIndex(index);
    if (QueuedCommandsCount() > 0) {
        StartSubcommands();
    } else if (RunningCommandsCount() == 0) {
        Finish(_successState);
    }
}

void CommandSequence::HaltSequence() {
    if (!_isRunning) return;
    _isRunning = false;
    // Before the cancels: a subcommand that reports back from inside Cancel must already see the
    // sequence's result as failed.
    _successState = false;
    // RunningCommands returns a new list, so a subcommand that reports from inside Cancel can
    // change the running set without disturbing this loop.
    for (Command* running : RunningCommands()) running->Cancel();
    // Does nothing if a report from inside a Cancel has already finished the sequence. Commands
    // still running here finish it later through NotifyComplete.
    if (RunningCommandsCount() == 0) Finish(false);
}

double CommandSequence::Progress() const {
    const int total = TotalCommandsCount();
    // The check avoids dividing by zero; one completed of four gives 0.25.
    return total == 0 ? 0.0 : static_cast<double>(CompletedCommandsCount()) / total;
}

int CommandSequence::TotalCommandsCount() const {
    // Each position is in exactly one set at a time, so the sum counts no subcommand twice.
    return RunningCommandsCount() + CompletedCommandsCount() + QueuedCommandsCount();
}

std::vector<Command*> CommandSequence::RunningCommands() const { return CommandsIn(_runningCommandsSet); }

std::vector<Command*> CommandSequence::QueuedCommands() const { return CommandsIn(_queuedCommandsSet); }

std::vector<Command*> CommandSequence::CompletedCommands() const { return CommandsIn(_completedCommandsSet); }

void CommandSequence::Initialize() {}

void CommandSequence::Complete(bool pSuccess) { NotifyOwner(pSuccess); }

void CommandSequence::StartSubcommands() {
    // A subcommand may report back from inside its Execute; that report runs nested in this loop,
    // and every set change is made before the call, so the conditions are simply checked again.
    while (RunningCommandsCount() < _maxParallelCommands && QueuedCommandsCount() > 0) {
        const int index = _queuedCommandsSet.RemoveFirstIndex();
        // Must come before Execute: a command that reports at once would otherwise not count as
        // running, and NotifyComplete would drop its report.
        _runningCommandsSet.AddIndex(index);
        Command* subcommand = _subcommands[static_cast<std::size_t>(index)].get();
        subcommand->Execute(*_notificationRef);
    }
}

void CommandSequence::Finish(bool pSuccess) {
    if (_hasCompleted) return;
    // Set before Complete, so that a call back into Finish from there cannot complete the sequence
    // twice.
    _hasCompleted = true;
    Complete(pSuccess);
}

std::vector<Command*> CommandSequence::CommandsIn(const IndexSet& pSet) const {
    std::vector<Command*> commands;
    commands.reserve(static_cast<std::size_t>(std::max(0, pSet.Count())));
    pSet.EnumerateIndexes([&](int pIndex) { commands.push_back(SubcommandAtIndex(pIndex)); });
    return commands;
}

}  // namespace Obrin::QELWorld
