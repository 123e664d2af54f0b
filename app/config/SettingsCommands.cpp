/*
 * Carries out the load, save and reset of the settings. Each command first runs
 * BaseSettingsCommand::Execute, which sets the file name, and then its own step. A reset changes
 * the application proxy and afterwards sends the save notification, so that a save started by it
 * sees the values after the reset.
 */
#include "app/config/SettingsCommands.h"

#include "app/frame/ApplicationProxy.h"
#include "app/frame/Mediator.h"
#include "app/frame/Notifications.h"
#include "app/frame/RDebug.h"
#include "mvc/Facade.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {

// The name can be set once. A second call logs an error and keeps the first name, even if both are
// equal, so executing the same command object twice logs one. "Settings.txt" gives the tagged form
// "Settings.txt?tag=".
void LoadSaveCommand::SetFileName(const std::string& pFileName) {
    if (!_fileName.empty()) {
        RDebug::LogError("(" + pFileName + ") - already set to `" + _fileName + "`.", RDebug::GRAY, RDebug::GRAY);
        return;
    }
    _fileName = pFileName;
    _fileNameTagged = pFileName + "?tag=";
}

// The answer is false with or without a name; a missing name is merely logged.
bool LoadSaveCommand::SavedFileExists() {
    if (_fileName.empty()) RDebug::LogError("- _fileName not set.  Call SetFileName() first.", RDebug::GRAY, RDebug::GRAY);
    return false;
}

bool LoadSaveCommand::SaveTagExists(const std::string& pIdentifier) {
    if (pIdentifier.empty())
        RDebug::LogErrorFormat("The save tag {0} does not exist.", RDebug::GRAY, RDebug::GRAY, {pIdentifier});
    return false;
}

void BaseSettingsCommand::Execute(Mvc::Notification& pNotification) {
    LoadSaveCommand::Execute(pNotification);
    SetFileName(FILE_NAME);
}

void LoadSettingsCommand::Execute(Mvc::Notification& pNotification) {
    BaseSettingsCommand::Execute(pNotification);
    LoadSettings();
    NotifyOwner(true);
}

void LoadSettingsCommand::LoadSettings() { SavedFileExists(); }

void SaveSettingsCommand::Execute(Mvc::Notification& pNotification) {
    BaseSettingsCommand::Execute(pNotification);
    SaveSettings();
}

void SaveSettingsCommand::SaveSettings() {
    auto proxy = FindApplicationProxy();
    // Without a proxy the count is taken as 0.
    Save(proxy ? proxy->GetAppLaunchCount() : 0, ID_APP_LAUNCH_COUNT);
}

void ResetSettingsCommand::Execute(Mvc::Notification& pNotification) {
    BaseSettingsCommand::Execute(pNotification);
    std::string text = pNotification.GetName();
    if (!pNotification.GetBody().IsNone()) text += " " + pNotification.GetBody().ToString();
    RDebug::Log("- " + text, RDebug::GRAY, RDebug::GRAY);
    ResetSettings();
    Mvc::Facade::Instance().SendNotification(Commands::SAVE_SETTINGS);
}

void ResetSettingsCommand::ResetSettings() {
    if (auto proxy = FindApplicationProxy()) proxy->Reset();
}

}  // namespace Obrin::QELWorld
