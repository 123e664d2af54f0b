/*
 * Builds the settings object in layers: the constructor's defaults, then the asset's values, then
 * the overrides on top. RetrieveAppSettings drives this and passes the asset's numbers to
 * Configure, which also derives the type's name, so that number and name change together.
 */
#include "app/frame/AppSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"

namespace Obrin {

std::string AppSettings::BuildTypeName(BuildType pType) {
    switch (pType) {
        case BuildType::Dev: return "Dev";
        case BuildType::ShareWeb: return "ShareWeb";
        case BuildType::ShareObrin: return "ShareObrin";
        case BuildType::ShareClient: return "ShareClient";
        case BuildType::Release: return "Release";
        case BuildType::Enterprise: return "Enterprise";
    }
    // Reached only by a value outside the enumerators, which a cast from an integer can produce.
    return "Dev";
}

// The config URL is not among the parameters, so a call leaves it as it was.
void AppSettings::Configure(BuildType pBuildType, int pIOSBuildNumber, int pAndroidBundleVersionCode,
                            std::string pBuildVersionString) {
    _buildType = pBuildType;
    _buildTypeStr = BuildTypeName(pBuildType);
    _iOSBuildNumber = pIOSBuildNumber;
    _androidBundleVersionCode = pAndroidBundleVersionCode;
    buildVersionString = std::move(pBuildVersionString);
}

std::shared_ptr<AppSettings> AppSettings::RetrieveAppSettings(bool pAndReportErrorIfMissing) {
    std::string error;
    auto props = Engine::Resources::LoadProps(PATH_IN_RESOURCES, &error);
    if (!props) {
        if (pAndReportErrorIfMissing)
            Engine::Log::Error(std::string("AppSettings object missing from '") + PATH_IN_RESOURCES_FULL +
                               "'\nRun 'Obrin > App Settings...' to create one now.");
        return nullptr;
    }
    auto settings = std::make_shared<AppSettings>();
    int type = props->Int("buildType", 0);
    // Keeps the cast below inside the enum: 4 becomes Release, while 7 or -1 becomes Dev. A new
    // enumerator needs this bound raised with it.
    if (type < 0 || type > 5) type = 0;
    settings->Configure(static_cast<BuildType>(type), props->Int("iOSBuildNumber", 1),
                        props->Int("androidBundleVersionCode", 1), props->String("buildVersionString", "0.0.1"));
    settings->_configURL = props->String("configURL");
    auto& overrides = Engine::Settings::Instance();
    // The asset's value goes in as the fallback, so this must come after the asset has been read.
    settings->_configURL = overrides.TextOr("appSettings.configURL", settings->_configURL);
    settings->buildVersionString = overrides.TextOr("appSettings.buildVersionString", settings->buildVersionString);
    return settings;
}

}  // namespace Obrin
