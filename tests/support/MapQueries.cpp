/*
 * Finds map objects by walking from the active view manager to its current view, then a world,
 * then a node. Each call walks afresh, and a null on the way ends it with nullptr.
 */
#include "tests/support/MapQueries.h"

#include "app/views/ViewManager.h"
#include "app/world/ViewWorldMap.h"
#include "app/world/WorldContainer.h"

namespace QelTest {

using namespace Obrin::QELWorld;

ViewWorldMap* CurrentMap() {
    ViewManager* views = ViewManager::Active();
    return views ? dynamic_cast<ViewWorldMap*>(views->CurrentView()) : nullptr;
}

DestinationNode* MapNode(int pWorld, int pIndex) {
    ViewWorldMap* map = CurrentMap();
    WorldContainer* world = map ? map->World(pWorld) : nullptr;
    return world ? world->GetNode(pIndex) : nullptr;
}

DestinationNode* MapChest(int pWorld) {
    ViewWorldMap* map = CurrentMap();
    WorldContainer* world = map ? map->World(pWorld) : nullptr;
    // The chest is the last node: index 5 in a world of 6.
    return world ? world->GetNode(world->GetNodeCount() - 1) : nullptr;
}

}  // namespace QelTest
