#pragma once
// Work bound to a notification name. The facade makes a fresh instance for every notification of
// that name. A command that goes on working after Execute returns says so through IsFinished, and
// the facade keeps it alive until it reports finished.
#include "mvc/Notification.h"

namespace Mvc {

class Facade;

class Command {
public:
    Command() = default;
    virtual ~Command() = default;

    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    virtual void Execute(Notification& pNotification);
    virtual bool IsFinished() const;

protected:
    static Facade& GetFacade();
};

}  // namespace Mvc
