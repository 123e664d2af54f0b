/*
 * Computes a canvas rectangle by recursing to the root, then placing each object inside its
 * parent's rectangle and adding the parent's offset.
 */
#include "engine/core/RectLayout.h"

namespace Engine {

Rect RectLayout::CanvasRect(const GameObject* pObject) {
    if (!pObject) return {};
    Rect parent = pObject->parent() ? CanvasRect(pObject->parent()) : Rect{0, 0, _rootSize.x, _rootSize.y};
    Rect local = pObject->rect().RectInParent({parent.w, parent.h});
    return {parent.x + local.x, parent.y + local.y, local.w, local.h};
}

}  // namespace Engine
