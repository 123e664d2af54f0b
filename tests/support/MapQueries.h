#pragma once
// The world map of the running app, as tests and benchmarks look into it.
namespace Obrin::QELWorld {
class DestinationNode;
class ViewWorldMap;
}  // namespace Obrin::QELWorld

namespace QelTest {

// The map when it is the current view, else nullptr.
Obrin::QELWorld::ViewWorldMap* CurrentMap();
// A node of a world (pIndex in play order, the chest last), or nullptr.
Obrin::QELWorld::DestinationNode* MapNode(int pWorld, int pIndex);
// The world's treasure chest, or nullptr.
Obrin::QELWorld::DestinationNode* MapChest(int pWorld);

}  // namespace QelTest
