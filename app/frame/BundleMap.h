#pragma once
// Which bundles load at start-up and which bundles each view needs: a JSON asset at "Data/BundleMap".
#include <memory>
#include <vector>

#include "app/frame/FrameworkEnums.h"

namespace Obrin::QELWorld {

struct BundleViewPair {
    BundleViewPair(ViewName pViewName, std::vector<BundleType> pBundleTypes)
        : viewName(pViewName), bundles(std::move(pBundleTypes)) {}
    ViewName viewName;
    std::vector<BundleType> bundles;
};

class BundleMap {
public:
    static constexpr const char* PATH_IN_RESOURCES = "Data/BundleMap";
    static constexpr const char* PATH_IN_RESOURCES_FULL = "Assets/Resources/Data/BundleMap.asset";

    // The asset, or none (with an error on the platform log when asked) when missing or malformed.
    static std::shared_ptr<BundleMap> RetrieveBundleMap(bool pReportErrorIfMissing);

    std::vector<BundleType> initialBundlesToLoad;
    std::vector<BundleViewPair> bundleViewPairs;
};

}  // namespace Obrin::QELWorld
