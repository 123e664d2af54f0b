#pragma once
// Build settings: a JSON asset among the app's resources at "Data/AppSettings".
#include <memory>
#include <string>

namespace Obrin {

class AppSettings {
public:
    enum class BuildType { Dev = 0, ShareWeb = 1, ShareObrin = 2, ShareClient = 3, Release = 4, Enterprise = 5 };

    static constexpr const char* PATH_IN_RESOURCES = "Data/AppSettings";
    static constexpr const char* PATH_IN_RESOURCES_FULL = "Assets/Resources/Data/AppSettings.asset";

    AppSettings() { Configure(BuildType::Dev, 1, 1, "0.0.1"); }

    void Configure(BuildType pBuildType, int pIOSBuildNumber, int pAndroidBundleVersionCode,
                   std::string pBuildVersionString);

    // The asset with command-line overrides applied, or none (with an error when asked) when missing.
    static std::shared_ptr<AppSettings> RetrieveAppSettings(bool pAndReportErrorIfMissing);

    const std::string& ConfigURL() const { return _configURL; }
    void SetConfigURL(std::string pUrl) { _configURL = std::move(pUrl); }
    BuildType buildType() const { return _buildType; }
    const std::string& buildTypeStr() const { return _buildTypeStr; }
    int iOSBuildNumber() const { return _iOSBuildNumber; }
    int androidBundleVersionCode() const { return _androidBundleVersionCode; }

    std::string buildVersionString;

    static std::string BuildTypeName(BuildType pType);

private:
    std::string _configURL;
    BuildType _buildType = BuildType::Dev;
    std::string _buildTypeStr;
    int _iOSBuildNumber = 1;
    int _androidBundleVersionCode = 1;
};

}  // namespace Obrin
