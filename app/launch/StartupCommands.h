#pragma once
// The start-up command sequence and its first subcommand.
#include <memory>

#include "app/frame/ApplicationModel.h"
#include "app/frame/ApplicationProxy.h"
#include "app/frame/CommandSequence.h"

namespace Obrin::QELWorld {

class InitializeApplicationCommandSequence : public CommandSequence {
protected:
    void Initialize() override;
    void Complete(bool pSuccess) override;
    virtual void AddSubcommands();
};

// Registers the application proxy with its model and the build settings.
class InitializeApplicationProxyCommand : public Command {
public:
    void Execute(Mvc::Notification& pNotification) override;

protected:
    virtual std::shared_ptr<ApplicationModel> CreateApplicationModel();
    virtual std::shared_ptr<ApplicationProxy> CreateApplicationProxy(const std::string& pName,
                                                                     std::shared_ptr<ApplicationModel> pModel);
};

}  // namespace Obrin::QELWorld
