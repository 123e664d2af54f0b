/*
 * Runs the app's start-up as a fixed chain of subcommands and announces the outcome. The first
 * subcommand creates the application proxy with its model and build settings; external
 * configuration, saved settings and the initial asset bundles follow. The closing notification
 * carries the success flag and is what the splash mediator waits for before signing the player in.
 */
#include "app/launch/StartupCommands.h"

#include "app/assets/LoadAssetBundlesCommandSequence.h"
#include "app/config/LoadExternalConfigCommand.h"
#include "app/config/SettingsCommands.h"
#include "app/frame/Constants.h"
#include "app/frame/Notifications.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {

void InitializeApplicationCommandSequence::Initialize() {
    CommandSequence::Initialize();
    // One at a time, because later steps rely on earlier ones: the configuration step needs the
    // build settings that the proxy step loads.
    SetMaxParallelCommands(1);
    AddSubcommands();
}

void InitializeApplicationCommandSequence::AddSubcommands() {
    AddSubcommand(std::make_unique<InitializeApplicationProxyCommand>());
    AddSubcommand(std::make_unique<LoadExternalConfigCommand>());
    AddSubcommand(std::make_unique<LoadSettingsCommand>());
    AddSubcommand(std::make_unique<LoadInitAssetBundlesCommandSequence>());
}

void InitializeApplicationCommandSequence::Complete(bool pSuccess) {
    CommandSequence::Complete(pSuccess);
    Mvc::Facade::Instance().SendNotification(Commands::INITIALIZE_APPLICATION_COMPLETE, Mvc::Body(pSuccess));
}

std::shared_ptr<ApplicationModel> InitializeApplicationProxyCommand::CreateApplicationModel() {
    return std::make_shared<ApplicationModel>();
}

std::shared_ptr<ApplicationProxy> InitializeApplicationProxyCommand::CreateApplicationProxy(
    const std::string& pName, std::shared_ptr<ApplicationModel> pModel) {
    return std::make_shared<ApplicationProxy>(pName, std::move(pModel));
}

void InitializeApplicationProxyCommand::Execute(Mvc::Notification&) {
    auto proxy = CreateApplicationProxy(Constants::PROXY_NAME_APPLICATION_PROXY, CreateApplicationModel());
    // The configuration step reads its address from the build settings, so they are loaded here.
    proxy->SetAppSettings(AppSettings::RetrieveAppSettings(true));
    // Registered before the notification goes out, so that a listener can already look the proxy
    // up.
    Mvc::Facade::Instance().RegisterProxy(proxy);
    Mvc::Facade::Instance().SendNotification(Commands::INITIALIZE_APPLICATION_PROXY_COMPLETE);
    NotifyOwner(true);
}

}  // namespace Obrin::QELWorld
