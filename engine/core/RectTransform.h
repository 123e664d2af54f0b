#pragma once
// Placement of a UI object inside its parent's rectangle.
#include "engine/core/Math.h"

namespace Engine {

struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec3 anchoredPosition{};  // z is kept for templates that layer by depth
    Vec2 sizeDelta{100, 100};
    Vec3 localScale{1, 1, 1};
    float rotation = 0;  // degrees, counter-clockwise

    // The rectangle (in the parent's space, origin bottom-left, y up) for a parent of pParentSize.
    Rect RectInParent(Vec2 pParentSize) const {
        float minX = anchorMin.x * pParentSize.x, maxX = anchorMax.x * pParentSize.x;
        float minY = anchorMin.y * pParentSize.y, maxY = anchorMax.y * pParentSize.y;
        float w = (maxX - minX) + sizeDelta.x;
        float h = (maxY - minY) + sizeDelta.y;
        float px = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
        float py = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
        return {px - w * pivot.x, py - h * pivot.y, w, h};
    }

    void Stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        anchoredPosition = {};
    }
};

}  // namespace Engine
