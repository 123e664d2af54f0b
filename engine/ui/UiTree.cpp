/*
 * Places UI objects on the target by composing transforms from the root down. Walk hands each root
 * to the recursive Visit, which derives a node's state from its parent's, shows it to the visitor
 * and then passes an adjusted copy to the children. Locate does the same composition for a single
 * object by climbing its parent chain first, and the screen helpers build on it. Root order is
 * cached between calls in DrawOrderRoots.
 */
#include "engine/ui/UiTree.h"

#include <algorithm>

#include "engine/core/RectLayout.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"

namespace Engine {

Rect IntersectRects(const Rect& pA, const Rect& pB) {
    float x0 = std::max(pA.x, pB.x), y0 = std::max(pA.y, pB.y);
    float x1 = std::min(pA.x + pA.w, pB.x + pB.w), y1 = std::min(pA.y + pA.h, pB.y + pB.h);
    // Rectangles that only touch count as empty: spans 0 to 10 and 10 to 20 meet at x = 10 with
    // zero size.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect BoundsOf(const std::array<Vec2, 4>& pPoints) {
    float x0 = pPoints[0].x, x1 = x0, y0 = pPoints[0].y, y1 = y0;
    for (const Vec2& p : pPoints) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::array<Vec2, 4> UiNodeState::Corners() const {
    return {toTarget.Apply({rect.x, rect.y}), toTarget.Apply({rect.x, rect.y + rect.h}),
            toTarget.Apply({rect.x + rect.w, rect.y + rect.h}), toTarget.Apply({rect.x + rect.w, rect.y})};
}

// Takes the pixel back into the parent's space, where the rectangle is upright even if it is drawn
// rotated. The right and top edges are excluded, so two adjoining rectangles never both claim a
// pixel on their shared edge.
bool UiNodeState::ContainsPixel(Vec2 pPixel) const {
    auto inverse = toTarget.Inverse();
    if (!inverse) return false;
    Vec2 local = inverse->Apply(pPixel);
    return local.x >= rect.x && local.x < rect.x + rect.w && local.y >= rect.y && local.y < rect.y + rect.h;
}

// The product works from right to left: move the pivot to the origin, scale, rotate, move back.
// With x = 10, width 100 and pivot 0.5 the pivot is at 60, so a scale of 2 puts the edges at -40
// and 160.
Affine2 UiTree::LocalTransform(const RectTransform& pTransform, const Rect& pRect) {
    const Vec3& s = pTransform.localScale;
    if (s.x == 1 && s.y == 1 && pTransform.rotation == 0) return {};
    Vec2 pivot{pRect.x + pRect.w * pTransform.pivot.x, pRect.y + pRect.h * pTransform.pivot.y};
    return Affine2::Translate(pivot.x, pivot.y) * Affine2::Rotate(pTransform.rotation) * Affine2::Scale(s.x, s.y) *
           Affine2::Translate(-pivot.x, -pivot.y);
}

std::vector<GameObject*> UiTree::RootsInDrawOrder() { return DrawOrderRoots(); }

namespace {

int UiTreeSortingOrder(const GameObject* pObject) {
    auto* canvas = pObject->GetComponent<Canvas>();
    return canvas ? canvas->sortingOrder() : 0;
}

// The roots and orders lists run in parallel and act as the cache key; scratch is kept only to
// reuse its memory.
struct UiTreeRootOrder {
    std::vector<GameObject*> roots;   // the world's, as last sorted
    std::vector<int> orders;          // their canvas orders then
    std::vector<GameObject*> sorted;
    std::vector<std::pair<int, GameObject*>> scratch;
};

}  // namespace

// The cache is shared by all callers, and the returned list is rewritten by the next call that
// finds a change. Copy it, as RootsInDrawOrder does, to hold on to it longer.
const std::vector<GameObject*>& UiTree::DrawOrderRoots() {
    static UiTreeRootOrder cache;
    const std::vector<GameObject*>& roots = World::Instance().RootList();
    bool same = roots == cache.roots;
    // Indexing the stored orders is valid because equal root lists have equal length; the loop
    // stops at the first difference.
    for (size_t i = 0; same && i < roots.size(); ++i) same = UiTreeSortingOrder(roots[i]) == cache.orders[i];
    if (same) return cache.sorted;
    cache.roots = roots;
    cache.orders.clear();
    cache.scratch.clear();
    for (GameObject* root : roots) {
        cache.orders.push_back(UiTreeSortingOrder(root));
        cache.scratch.emplace_back(cache.orders.back(), root);
    }
    // Sorting pairs avoids a component lookup in each comparison. Ties keep the world's order: A,
    // B, C with orders 1, 0, 0 become B, C, A.
    std::stable_sort(cache.scratch.begin(), cache.scratch.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    cache.sorted.clear();
    for (auto& entry : cache.scratch) cache.sorted.push_back(entry.second);
    return cache.sorted;
}

namespace {

void Visit(GameObject* pObject, const UiNodeState& pParent, Vec2 pParentSize, const UiTree::Visitor& pVisitor) {
    // An inactive or destroyed object hides its whole subtree, and the visitor is not called for
    // it.
    if (!pObject->activeSelf() || pObject->IsDestroyed()) return;
    UiNodeState state = pParent;
    state.object = pObject;
    state.rect = pObject->rect().RectInParent(pParentSize);
    state.toTarget = pParent.toTarget * UiTree::LocalTransform(pObject->rect(), state.rect);
    // Opacity multiplies down the tree while the switches combine with "and": a group at 0.5 under
    // another at 0.5 gives 0.25, or 0.5 if it ignores its parents. Without an enabled group the
    // values copied from the parent stand.
    if (auto* group = pObject->GetComponent<CanvasGroup>(); group && group->enabled()) {
        bool reset = group->ignoreParentGroups();
        state.alpha = (reset ? 1 : pParent.alpha) * group->alpha();
        state.interactable = (reset || pParent.interactable) && group->interactable();
        state.blocksRaycasts = (reset || pParent.blocksRaycasts) && group->blocksRaycasts();
    }
    if (!pVisitor(state)) return;
    if (pObject->ChildCount() == 0) return;

    // The mask changes only this copy, so the masking object itself was visited with the clip from
    // above it.
    UiNodeState childBase = state;
    if (auto* mask = pObject->GetComponent<RectMask>(); mask && mask->enabled()) {
        // Clipping uses an upright box, so a rotated mask clips to the bounds of its four corners.
        // Nested masks narrow the clip further, while maskRect describes the innermost one alone.
        Rect bounds = BoundsOf(state.Corners());
        childBase.masked = true;
        childBase.maskRect = bounds;
        childBase.maskOuterClip = state.clip;
        childBase.clip = IntersectRects(state.clip, bounds);
    }
    // Child rectangles are measured from this object's bottom-left corner. With this object at
    // (100, 50), a child at (10, 5) lies at (110, 55) in this object's parent space, before scale
    // and rotation.
    childBase.toTarget = state.toTarget * Affine2::Translate(state.rect.x, state.rect.y);
    Vec2 size{state.rect.w, state.rect.h};
    // Index loop: a visitor may not change the tree, but children are read through the owner.
    for (size_t i = 0; i < pObject->ChildCount(); ++i) Visit(pObject->Child(i), childBase, size, pVisitor);
}

}  // namespace

// Roots are laid out against the canvas size and clipped to the picture area. Null entries are
// skipped.
void UiTree::Walk(const std::vector<GameObject*>& pRoots, const CanvasMapping& pMapping, const Visitor& pVisitor) {
    UiNodeState base;
    base.toTarget = pMapping.CanvasToTargetTransform();
    base.clip = pMapping.picture;
    for (GameObject* root : pRoots)
        if (root) Visit(root, base, pMapping.canvas, pVisitor);
}

// Active flags are not looked at, so a hidden object can be located too.
UiNodeState UiTree::Locate(const GameObject* pObject) {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = pObject; o; o = o->parent()) chain.push_back(o);
    UiNodeState state;
    state.object = const_cast<GameObject*>(pObject);
    Affine2 space = Screen::Mapping().CanvasToTargetTransform();
    Vec2 parentSize = RectLayout::RootSize();
    state.clip = Screen::Mapping().picture;
    // The chain runs from the object up to its root, so counting down starts at the root and ends
    // at index 0, the object itself.
    for (size_t i = chain.size(); i-- > 0;) {
        const GameObject* o = chain[i];
        Rect rect = o->rect().RectInParent(parentSize);
        Affine2 toTarget = space * LocalTransform(o->rect(), rect);
        if (i == 0) {
            state.rect = rect;
            state.toTarget = toTarget;
            break;
        }
        // The same shift of origin that Visit makes before going into the children.
        space = toTarget * Affine2::Translate(rect.x, rect.y);
        parentSize = {rect.w, rect.h};
    }
    return state;
}

Vec2 UiTree::ScreenCenter(const GameObject* pObject) {
    UiNodeState state = Locate(pObject);
    return state.toTarget.Apply({state.rect.x + state.rect.w / 2, state.rect.y + state.rect.h / 2});
}

// The rectangle's origin is subtracted because the inverse leads to the parent's space: (130, 70)
// with the rectangle at (100, 50) gives (30, 20). On failure pOut is left alone.
bool UiTree::ScreenToRectPoint(const GameObject* pObject, Vec2 pPixel, Vec2* pOut) {
    UiNodeState state = Locate(pObject);
    auto inverse = state.toTarget.Inverse();
    if (!inverse) return false;
    Vec2 local = inverse->Apply(pPixel);
    *pOut = {local.x - state.rect.x, local.y - state.rect.y};
    return true;
}

}  // namespace Engine
