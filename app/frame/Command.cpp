/*
 * Default behaviour of a command: reports go to the owning sequence, or nowhere without one.
 */
#include "app/frame/Command.h"

#include "app/frame/CommandSequence.h"

namespace Obrin::QELWorld {

bool Command::Cancel() { return false; }

bool Command::HasOwner() const { return _owner != nullptr; }

bool Command::NotifyOwner(bool pSuccess) {
    if (_owner) _owner->NotifyComplete(this, pSuccess);
    return HasOwner();
}

}  // namespace Obrin::QELWorld
