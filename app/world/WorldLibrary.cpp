/*
 * Builds the record through which the app frame takes in the world map: a name and two callbacks.
 * Calling WorldLibrary() registers and clears nothing by itself; the work happens when the holder
 * of the record invokes a callback.
 */
#include "app/world/WorldLibrary.h"

#include "app/world/CloudsController.h"
#include "app/world/DestinationNode.h"
#include "app/world/LockAnimationController.h"
#include "app/world/PageScroll.h"
#include "app/world/PopupFirstTime.h"
#include "app/world/ViewWorldMap.h"
#include "app/world/WorldCompletion.h"
#include "app/world/WorldContainer.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary WorldLibrary() {
    AppLibrary library;
    library.name = "world";
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        registry.Register<DestinationNode>("DestinationNode");
        registry.Register<LockAnimationController>("LockAnimationController");
        registry.Register<WorldContainer>("WorldContainer");
        registry.Register<ViewWorldMap>("ViewWorldMap");
        registry.Register<PageScroll>("PageScroll");
        registry.Register<CloudsController>("CloudsController");
        registry.Register<PopupFirstTime>("PopupFirstTime");
    };
    // These values are static, so they outlive the map's objects; without this reset a later run
    // in the same process would start with the previous run's values.
    library.endRun = [] {
        ViewWorldMap::LatestUnlockedWorldIndex = -1;
        ViewWorldMap::FtuxOverlaySeen = false;
        PageScroll::Clear();
        WorldCompletion::Reset();
    };
    return library;
}

}  // namespace Obrin::QELWorld
