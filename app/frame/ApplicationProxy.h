/*
 * Gives typed access to the ApplicationModel: the accessors read and write through Model(), so the
 * proxy keeps no copy of those values. The bundle map is held by the proxy itself, loaded once in
 * the constructor.
 */
#pragma once
// The app's one proxy: its model and the bundle map.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/BundleMap.h"
#include "app/frame/ApplicationModel.h"
#include "app/frame/Proxy.h"

namespace Obrin::QELWorld {

class ApplicationProxy : public Proxy {
public:
    ApplicationProxy(std::string pName, std::shared_ptr<ApplicationModel> pData);

    virtual void DetectPlatform();

    Constants::Platform GetPlatform() const { return Model().platform; }
    // The model's own Reset only replaces the playback parameters; platform, launch count,
    // settings and update state survive it.
    void Reset() { Model().Reset(); }
    int GetAppLaunchCount() const { return Model().appLaunchCount; }
    void SetAppLaunchCount(int pCount) { Model().appLaunchCount = pCount; }
    // Returns the count after the increment: from 0 it gives 1.
    int IncrementAppLaunchCount() { return ++Model().appLaunchCount; }
    std::shared_ptr<AppSettings> GetAppSettings() const { return Model().appSettings; }
    void SetAppSettings(std::shared_ptr<AppSettings> pAppSettings) { Model().appSettings = std::move(pAppSettings); }
    bool GetForcedUpdateRequired() const { return Model().forcedUpdateRequired; }
    void SetForcedUpdateRequired(bool pRequired) { Model().forcedUpdateRequired = pRequired; }
    // Refers to the model's own string, so a later SetForcedUpdateURL changes what the caller
    // sees.
    const std::string& GetForcedUpdateURL() const { return Model().forcedUpdateURL; }
    void SetForcedUpdateURL(std::string pURL) { Model().forcedUpdateURL = std::move(pURL); }
    std::shared_ptr<Core::PlaybackParams> GetPlaybackParams(const std::string& pBGMName);
    // The bundles of the last map entry for the view; none when the view has no entry.
    std::optional<std::vector<BundleType>> GetBundleListForView(ViewName pViewName) const;
    std::vector<BundleType> GetInitialBundlesToLoad() const;

    ApplicationModel& GetApplicationModel() { return Model(); }

private:
    // Const for the proxy but not for the data, so the const getters and the setters can share it.
    ApplicationModel& Model() const;
    // Null when the asset is missing or malformed.
    std::shared_ptr<BundleMap> _bundleMap;
};

}  // namespace Obrin::QELWorld
