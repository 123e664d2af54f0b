#pragma once
// The app's command base: a command either runs on its own for a notification, or as a subcommand of
// a sequence, which it tells through NotifyOwner when its work is done.
#include "mvc/Command.h"

namespace Obrin::QELWorld {

class CommandSequence;

class Command : public Mvc::Command {
public:
    // The sequence that runs this command, or nullptr for a command run directly by a notification.
    CommandSequence* Owner() const { return _owner; }
    void SetOwner(CommandSequence* pOwner) { _owner = pOwner; }

    // Asks a running command to stop; the base has nothing to stop and returns false.
    virtual bool Cancel();
    virtual bool HasOwner() const;
    // Reports to the owning sequence, if any; returns HasOwner().
    virtual bool NotifyOwner(bool pSuccess);

private:
    CommandSequence* _owner = nullptr;
};

}  // namespace Obrin::QELWorld
