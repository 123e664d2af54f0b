/*
 * Composes the app from one ordered list of libraries and runs each setup or teardown step over
 * it. Settings, component types and commands are taken from the lowest library up, while the end
 * of a run goes from the highest down. The scene builder then relies on the component types
 * registered here.
 */
#include "app/launch/AppLibraries.h"

#include "app/account/AccountLibrary.h"
#include "app/analytics/AnalyticsLibrary.h"
#include "app/api/ApiLibrary.h"
#include "app/assets/AssetsLibrary.h"
#include "app/audio/AudioLibrary.h"
#include "app/config/ConfigLibrary.h"
#include "app/debug/DebugLibrary.h"
#include "app/game/GameLibrary.h"
#include "app/hud/HudLibrary.h"
#include "app/launch/LaunchLibrary.h"
#include "app/model/ModelLibrary.h"
#include "app/net/NetLibrary.h"
#include "app/popups/PopupsLibrary.h"
#include "app/promo/PromoLibrary.h"
#include "app/sweeps/SweepsLibrary.h"
#include "app/ui/UiLibrary.h"
#include "app/views/ViewsLibrary.h"
#include "app/world/WorldLibrary.h"
#include "engine/anim/AnimComponents.h"
#include "engine/core/Resources.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/Template.h"
#include "engine/ui/UiComponents.h"

namespace Obrin::QELWorld {

// The list is built on the first call and kept until the process ends, so the returned reference
// stays valid.
const std::vector<AppLibrary>& AppLibraries() {
    static const std::vector<AppLibrary> libraries = {
        AudioLibrary(), AssetsLibrary(), UiLibrary(),   ViewsLibrary(), PopupsLibrary(),
        ConfigLibrary(), NetLibrary(),   ApiLibrary(), PromoLibrary(), ModelLibrary(), WorldLibrary(), GameLibrary(), SweepsLibrary(), AccountLibrary(), HudLibrary(), AnalyticsLibrary(), DebugLibrary(),
        LaunchLibrary(),
    };
    return libraries;
}

void DeclareAppSettings() {
    // A library may leave a hook empty, and the walk then skips it; calling an empty std::function
    // would throw.
    for (const AppLibrary& library : AppLibraries())
        if (library.declareSettings) library.declareSettings();
}

void RegisterAppComponents() {
    Engine::RegisterUiComponents(Engine::ComponentRegistry::Instance());
    Engine::RegisterAnimComponents(Engine::ComponentRegistry::Instance());
    for (const AppLibrary& library : AppLibraries())
        if (library.registerComponents) library.registerComponents();
}

void RegisterAppCommands() {
    for (const AppLibrary& library : AppLibraries())
        if (library.registerCommands) library.registerCommands();
}

void EndAppRun() {
    const auto& libraries = AppLibraries();
    // LaunchLibrary ends first and AudioLibrary last, so a library can still use those below it
    // while it ends.
    for (auto it = libraries.rbegin(); it != libraries.rend(); ++it)
        if (it->endRun) it->endRun();
}

bool BuildScene(const std::string& pName, std::string* pError) {
    std::string path = "Scenes/" + pName;
    auto scene = Engine::Resources::LoadProps(path, pError);
    if (!scene) return false;
    if (!scene->Has("roots")) {
        if (pError) *pError = "scene '" + path + "' has no 'roots' list";
        return false;
    }
    // Roots are built in list order, and the first failure stops the build with the error that the
    // template code reported.
    for (const Engine::Props& root : scene->Array("roots"))
        if (!Engine::Template::InstantiateProps(root, nullptr, path, pError)) return false;
    return true;
}

}  // namespace Obrin::QELWorld
