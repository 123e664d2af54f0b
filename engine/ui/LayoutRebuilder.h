#pragma once
// Runs the layout groups and content size fitters of a tree: first all widths, then all heights
// (text heights depend on the widths), each from the top down.
#include "engine/core/GameObject.h"

namespace Engine {

class LayoutRebuilder {
public:
    // Lays out pRoot and everything below it now, so that sizes can be read straight after.
    static void ForceRebuildLayoutImmediate(GameObject* pRoot);
    // Every root of the world: the frame's layout phase.
    static void RebuildAll();

    // An object's sizes as a layout group sees them; pAxis 0 horizontal, 1 vertical.
    static float MinSize(GameObject* pObject, int pAxis);
    static float PreferredSize(GameObject* pObject, int pAxis);
    static float FlexibleSize(GameObject* pObject, int pAxis);
};

}  // namespace Engine
