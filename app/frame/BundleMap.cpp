/*
 * Turns the bundle map asset into typed lists, all or nothing: one unknown bundle or view name
 * discards the whole map and the caller gets null. ReadBundles parses one list of names, and
 * RetrieveBundleMap uses it for the start-up list and for each view's list. An emptied props is
 * the sign of failure along the way.
 */
#include "app/frame/BundleMap.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace Obrin::QELWorld {
namespace {

// On failure pOut keeps the entries before the bad one, so the caller must discard it.
bool ReadBundles(const Engine::Props& pList, std::vector<BundleType>* pOut, std::string* pError) {
    for (const Engine::Props& entry : pList.Elements()) {
        auto type = FrameworkEnums::ParseBundleType(entry.AsString());
        if (!type) {
            *pError = "unknown bundle type '" + entry.AsString(entry.Dump()) + "'";
            return false;
        }
        pOut->push_back(*type);
    }
    return true;
}

}  // namespace

std::shared_ptr<BundleMap> BundleMap::RetrieveBundleMap(bool pReportErrorIfMissing) {
    std::string error;
    auto props = Engine::Resources::LoadProps(PATH_IN_RESOURCES, &error);
    auto map = std::make_shared<BundleMap>();
    if (props) {
        if (!ReadBundles(props->Child("initialBundlesToLoad"), &map->initialBundlesToLoad, &error)) props.reset();
        // The loop walks its own vector, so resetting props inside it does not pull the list away.
        // After a bad start-up list that vector is empty and the loop is skipped.
        for (const Engine::Props& pair : props ? props->Array("bundleViewPairs") : std::vector<Engine::Props>{}) {
            auto view = FrameworkEnums::ParseViewName(pair.String("viewName"));
            std::vector<BundleType> bundles;
            if (!view) {
                error = "unknown view name '" + pair.String("viewName") + "'";
                props.reset();
                break;
            }
            if (!ReadBundles(pair.Child("bundles"), &bundles, &error)) {
                props.reset();
                break;
            }
            map->bundleViewPairs.emplace_back(*view, std::move(bundles));
        }
        if (!props) Engine::Log::Error("BundleMap asset is malformed: " + error);
    }
    // A malformed asset also arrives here, so with reporting on it logs both messages.
    if (!props) {
        if (pReportErrorIfMissing)
            Engine::Log::Error(std::string("BundleMap object missing from '") + PATH_IN_RESOURCES_FULL +
                               "'\nRun 'Obrin > View Management > Create or Select Bundle Map' to create one now.");
        return nullptr;
    }
    return map;
}

}  // namespace Obrin::QELWorld
