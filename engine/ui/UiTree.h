#pragma once
// Walks the UI object tree in drawing order (roots by canvas sorting order, then each object
// before its children, children in order), with each object's placement on the target, the
// opacity and input switches of its canvas groups and the clip of the masks above it.
#include <array>
#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Affine2.h"
#include "engine/ui/Screen.h"

namespace Engine {

struct UiNodeState {
    GameObject* object = nullptr;
    Rect rect;         // the object's rectangle in its parent's space (canvas units)
    Affine2 toTarget;  // the parent's space, with this object's scale and rotation, to target pixels
    float alpha = 1;   // opacity of the canvas groups on and above the object
    bool interactable = true;
    bool blocksRaycasts = true;
    Rect clip;         // target pixels: what this object draws and catches lies inside
    bool masked = false;  // an enabled rect mask is above the object
    Rect maskRect;        // the innermost such mask, in target pixels
    Rect maskOuterClip;   // the clip that mask itself lies in

    // Bottom-left, top-left, top-right, bottom-right corners in target pixels.
    std::array<Vec2, 4> Corners() const;
    // pPixel inside the object's (transformed) rectangle.
    bool ContainsPixel(Vec2 pPixel) const;
};

class UiTree {
public:
    // Return false to skip the object's children.
    using Visitor = std::function<bool(const UiNodeState&)>;

    // The world's roots: scene roots then persistent ones, stable-sorted by canvas order.
    static std::vector<GameObject*> RootsInDrawOrder();
    // The same, kept between calls and sorted again only when the roots or their canvases'
    // orders change (valid until then): the renderer's, which asks every frame.
    static const std::vector<GameObject*>& DrawOrderRoots();
    static void Walk(const std::vector<GameObject*>& pRoots, const CanvasMapping& pMapping, const Visitor& pVisitor);

    // The scale and rotation of an object about its pivot, in its parent's space.
    static Affine2 LocalTransform(const RectTransform& pTransform, const Rect& pRectInParent);
    // The object's state as Walk would report it (with the current screen mapping), without
    // the canvas groups' and masks' parts.
    static UiNodeState Locate(const GameObject* pObject);
    static std::array<Vec2, 4> ScreenCorners(const GameObject* pObject) { return Locate(pObject).Corners(); }
    // The centre of the object's rectangle in target pixels.
    static Vec2 ScreenCenter(const GameObject* pObject);
    // A target pixel in the object's own rectangle space (0,0 at its bottom-left corner, canvas
    // units); false when the transform cannot be inverted.
    static bool ScreenToRectPoint(const GameObject* pObject, Vec2 pPixel, Vec2* pOut);
};

// Intersection of two rectangles (empty rectangles have zero size).
Rect IntersectRects(const Rect& pA, const Rect& pB);
// The axis-aligned bounds of four points.
Rect BoundsOf(const std::array<Vec2, 4>& pPoints);

}  // namespace Engine
