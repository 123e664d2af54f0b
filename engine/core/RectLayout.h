#pragma once
// Resolved rectangles of UI objects in canvas units (origin bottom-left, y up).
#include "engine/core/GameObject.h"

namespace Engine {

class RectLayout {
public:
    // The size of a root object's parent: the canvas's reference size.
    static Vec2 RootSize() { return _rootSize; }
    static void SetRootSize(Vec2 pSize) { _rootSize = pSize; }
    // The object's rectangle relative to the canvas origin, ignoring scale and rotation.
    static Rect CanvasRect(const GameObject* pObject);
    static Vec2 Size(const GameObject* pObject) {
        Rect r = CanvasRect(pObject);
        return {r.w, r.h};
    }

private:
    static inline Vec2 _rootSize{1080, 1920};
};

}  // namespace Engine
