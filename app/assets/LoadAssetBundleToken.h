/*
 * Carries one bundle request in and its progress out. What to load is fixed at construction and
 * has getters only, while the public fields may change during the load. It is shared by pointer,
 * and LoadAssetBundlesCommandSequence also uses that pointer as the key of its progress map.
 */
#pragma once
// The request and progress of one bundle load.
#include <string>

#include "app/frame/FrameworkEnums.h"
#include "mvc/Object.h"

namespace Obrin::QELWorld {

class LoadAssetBundleToken : public Mvc::Object {
public:
    LoadAssetBundleToken(BundleType pBundleType, std::string pRemoteURL, int pRemoteVersion)
        : _bundleName(pBundleType), _remoteURL(std::move(pRemoteURL)), _remoteVersion(pRemoteVersion) {}

    BundleType BundleName() const { return _bundleName; }
    // Empty: local only.
    const std::string& RemoteURL() const { return _remoteURL; }
    int RemoteVersion() const { return _remoteVersion; }

    std::string TypeName() const override { return "LoadAssetBundleToken"; }
    std::string ToString() const override { return FrameworkEnums::Name(_bundleName); }

    // SubcommandProgress copies this value into the sequence's mean, so it must be up to date
    // before that call.
    float loadedProgress = 0;
    double timeoutInSeconds = 10;
    bool forceNoInternetConnection = false;

private:
    BundleType _bundleName;
    std::string _remoteURL;
    int _remoteVersion;
};

}  // namespace Obrin::QELWorld
