/*
 * Measures and places UI objects one axis at a time, axis 0 being x and axis 1 being y.
 * ElementSizes works out what an object wants, going through GroupSizes and ChildSizes and back to
 * itself for nested groups. ApplyFitter and Arrange write the results into the rect transforms,
 * parents before children. ForceRebuildLayoutImmediate walks one tree afresh, while RebuildAll
 * goes through a stored list of the objects that lay out and gathers it again when the scene's
 * change count differs. The child lists and that stored list are static, so they are shared
 * between calls.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "engine/core/RectLayout.h"
#include "engine/core/World.h"
#include "engine/ui/AreaChanges.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiMetrics.h"

namespace Engine {

namespace {

struct Sizes {
    float min = 0, preferred = 0, flexible = 0;
};

float& Along(Vec2& pV, int pAxis) { return pAxis ? pV.y : pV.x; }
float Along(const Vec2& pV, int pAxis) { return pAxis ? pV.y : pV.x; }

// A disabled component counts as absent, so callers fall through to the next source of a size.
template <class T>
T* Enabled(const GameObject* pObject) {
    T* c = pObject->GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

// A group's laid-out children, in a list kept for its nesting level (groups measure the groups
// inside them while their own list is in use): arranging allocates nothing once every level
// has been met.
class LayoutChildren {
public:
    // Picks the list before Depth goes up, so a LayoutChildren made while this one lives takes the
    // next list. Instances must end in the reverse order of their making, which scoped locals
    // ensure.
    explicit LayoutChildren(const GameObject* pObject) : _list(Lists().size() > Depth() ? Lists()[Depth()] : Lists().emplace_back()) {
        ++Depth();
        _list.clear();
        for (auto& child : pObject->children()) {
            if (!child->activeSelf() || child->IsDestroyed()) continue;
            // An ignored child is neither measured nor moved by the group, but Visit still lays
            // out what is inside it.
            if (auto* element = Enabled<LayoutElement>(child.get()); element && element->ignoreLayout) continue;
            _list.push_back(child.get());
        }
    }
    ~LayoutChildren() { --Depth(); }
    LayoutChildren(const LayoutChildren&) = delete;
    LayoutChildren& operator=(const LayoutChildren&) = delete;
    std::vector<GameObject*>& list() { return _list; }

private:
    static std::deque<std::vector<GameObject*>>& Lists() {
        static std::deque<std::vector<GameObject*>> lists;  // a deque: levels added keep the others in place
        return lists;
    }
    static size_t& Depth() {
        static size_t depth = 0;
        return depth;
    }
    std::vector<GameObject*>& _list;
};

Vec2 CurrentSize(const GameObject* pObject) { return RectLayout::Size(pObject); }

// Declared ahead because measuring is recursive. Each round through GroupSizes and ChildSizes goes
// one level down the tree, so it ends at objects without an enabled group.
Sizes ElementSizes(GameObject* pObject, int pAxis);

// Callers rule out Unconstrained first; here it would be treated as the preferred size.
float FitterTarget(GameObject* pObject, int pAxis, ContentSizeFitter::Fit pFit) {
    Sizes s = ElementSizes(pObject, pAxis);
    return pFit == ContentSizeFitter::Fit::MinSize ? s.min : s.preferred;
}

// The size of a child on one axis as its group sees it.
Sizes ChildSizes(GameObject* pChild, int pAxis, bool pControl, bool pForceExpand) {
    Sizes s;
    if (pControl) {
        s = ElementSizes(pChild, pAxis);
    } else {
        float size = Along(CurrentSize(pChild), pAxis);
        // The parent is arranged before the child's own fitter runs on this axis, so the size that
        // fitter is going to set is used instead of the present one.
        if (auto* fitter = Enabled<ContentSizeFitter>(pChild)) {
            auto fit = pAxis ? fitter->verticalFit : fitter->horizontalFit;
            if (fit != ContentSizeFitter::Fit::Unconstrained) size = FitterTarget(pChild, pAxis, fit);
        }
        // Equal min and preferred sizes keep the slot of an uncontrolled child from shrinking when
        // the group is short of room.
        s = {size, size, 0};
    }
    // Raises the share to at least 1, so a child that asks for 3 still gets three times the room
    // of one that asks for nothing.
    if (pForceExpand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

Sizes GroupSizes(GameObject* pObject, const LayoutGroup& pGroup, int pAxis) {
    // True when pAxis is the direction the children follow one another in: y for a column, x for a
    // row. Sizes add up that way, while across it the largest child decides.
    bool along = pGroup.IsVertical() == (pAxis == 1);
    bool control = pAxis ? pGroup.childControlHeight : pGroup.childControlWidth;
    bool expand = pAxis ? pGroup.childForceExpandHeight : pGroup.childForceExpandWidth;
    float padding = pAxis ? pGroup.paddingTop + pGroup.paddingBottom : pGroup.paddingLeft + pGroup.paddingRight;
    LayoutChildren listed(pObject);
    const std::vector<GameObject*>& children = listed.list();
    Sizes total;
    for (GameObject* child : children) {
        Sizes s = ChildSizes(child, pAxis, control, expand);
        if (along) {
            total.min += s.min;
            total.preferred += s.preferred;
            total.flexible += s.flexible;
        } else {
            total.min = std::max(total.min, s.min);
            total.preferred = std::max(total.preferred, s.preferred);
            total.flexible = std::max(total.flexible, s.flexible);
        }
    }
    // Gaps lie only between children. Three children of 40 with spacing 10 and padding 5 on both
    // ends prefer 120 + 20 + 10 = 150.
    if (along && children.size() > 1) {
        float gaps = pGroup.spacing * static_cast<float>(children.size() - 1);
        total.min += gaps;
        total.preferred += gaps;
    }
    total.min += padding;
    total.preferred += padding;
    return total;
}

Sizes ElementSizes(GameObject* pObject, int pAxis) {
    // The first enabled source wins: group, then text, then image. Text and image fill in only the
    // preferred size, leaving min and flexible at 0.
    Sizes s;
    if (auto* group = Enabled<LayoutGroup>(pObject)) {
        s = GroupSizes(pObject, *group, pAxis);
    } else if (auto* text = Enabled<Text>(pObject)) {
        // Width: the unwrapped line; height: wrapped at the current width.
        Vec2 size = pAxis ? text->PreferredSize(CurrentSize(pObject).x) : text->PreferredSize(0);
        s.preferred = Along(size, pAxis);
    } else if (auto* image = Enabled<Image>(pObject); image && !image->activeSprite().empty() &&
                                                      image->type() != Image::Type::Sliced) {
        // Without current metrics or a known sprite size the preferred size stays 0.
        if (UiMetrics* metrics = UiMetrics::Current())
            if (auto size = metrics->SpriteSize(image->activeSprite())) s.preferred = Along(*size, pAxis);
    }
    // Anything else has nothing to measure: preferred size 0 (a LayoutElement gives it one).
    if (auto* element = Enabled<LayoutElement>(pObject)) {
        float min = pAxis ? element->minHeight : element->minWidth;
        float preferred = pAxis ? element->preferredHeight : element->preferredWidth;
        float flexible = pAxis ? element->flexibleHeight : element->flexibleWidth;
        // Zero is a real override, which is why the test is >= 0. Each of the three values is
        // replaced on its own, so a measured size can be kept beside a given minimum.
        if (min >= 0) s.min = min;
        if (preferred >= 0) s.preferred = preferred;
        if (flexible >= 0) s.flexible = flexible;
    }
    // Keeps preferred from falling below min: min 80 with preferred 50 gives 80. Arrange relies on
    // this order when it clamps and interpolates.
    s.preferred = std::max(s.preferred, s.min);
    return s;
}

// Anchors the child to its parent's top-left corner without moving or resizing it.
void PinTopLeft(GameObject* pChild) {
    RectTransform& t = pChild->rect();
    if (t.anchorMin == Vec2{0, 1} && t.anchorMax == Vec2{0, 1}) return;
    Vec2 parent = pChild->parent() ? RectLayout::Size(pChild->parent()) : RectLayout::RootSize();
    // The rectangle has to be read before the anchors change, because it depends on them.
    Rect r = t.RectInParent(parent);
    t.anchorMin = t.anchorMax = {0, 1};
    t.sizeDelta = {r.w, r.h};
    t.anchoredPosition.x = r.x + r.w * t.pivot.x;
    // Y grows upwards and the anchor is now the top edge, so places inside the parent are
    // negative. With a parent 100 high, r.y 60, height 20 and pivot 0.5, this gives 60 + 10 - 100
    // = -30.
    t.anchoredPosition.y = r.y + r.h * t.pivot.y - parent.y;
}

// pPosition is measured from the parent's left edge (x) or top edge (y).
void SetAlongAxis(GameObject* pChild, int pAxis, float pPosition, float pSize) {
    PinTopLeft(pChild);
    RectTransform& t = pChild->rect();
    // Size and position are set together since the position refers to the pivot. On y, a position
    // of 20 with size 20 and pivot 0.5 gives -20 - 10 = -30.
    Along(t.sizeDelta, pAxis) = pSize;
    if (pAxis == 0)
        t.anchoredPosition.x = pPosition + pSize * t.pivot.x;
    else
        t.anchoredPosition.y = -pPosition - pSize * (1 - t.pivot.y);
}

float AlignmentOnAxis(LayoutGroup::Alignment pAlignment, int pAxis) {
    int index = static_cast<int>(pAlignment);
    // The enum runs row by row with three to a row, so the column is the remainder and the row the
    // quotient. MiddleRight is 5, which gives 1 on x and 0.5 on y.
    return (pAxis == 0 ? index % 3 : index / 3) * 0.5f;
}

void Arrange(GameObject* pObject, const LayoutGroup& pGroup, int pAxis) {
    LayoutChildren listed(pObject);
    std::vector<GameObject*>& children = listed.list();
    if (children.empty()) return;
    // Reverses only the gathered list; the object's own child order stays as it is.
    if (pGroup.reverseArrangement) std::reverse(children.begin(), children.end());
    bool along = pGroup.IsVertical() == (pAxis == 1);
    bool control = pAxis ? pGroup.childControlHeight : pGroup.childControlWidth;
    bool expand = pAxis ? pGroup.childForceExpandHeight : pGroup.childForceExpandWidth;
    float start = pAxis ? pGroup.paddingTop : pGroup.paddingLeft;
    float padding = pAxis ? pGroup.paddingTop + pGroup.paddingBottom : pGroup.paddingLeft + pGroup.paddingRight;
    float size = Along(CurrentSize(pObject), pAxis);
    float inner = size - padding;
    float alignment = AlignmentOnAxis(pGroup.childAlignment, pAxis);

    if (!along) {
        for (GameObject* child : children) {
            Sizes s = ChildSizes(child, pAxis, control, expand);
            // A flexible child fills the inner room, and any other stops at its preferred size.
            // With size 200, padding 10 on each side and centre alignment, a child preferring 50
            // starts at 10 + (180 - 50) * 0.5 = 75.
            float childSize = control ? std::clamp(inner, s.min, s.flexible > 0 ? size : s.preferred)
                                      : Along(CurrentSize(child), pAxis);
            SetAlongAxis(child, pAxis, start + (inner - childSize) * alignment, childSize);
        }
        return;
    }

    Sizes total = GroupSizes(pObject, pGroup, pAxis);
    float position = start;
    float flexibleMultiplier = 0;
    float minMaxLerp = 0;
    // Both figures include the padding, so the difference is purely spare room. With size 300,
    // preferred 200 and a flexible total of 2, each flexible unit is worth 50.
    float surplus = size - total.preferred;
    if (surplus > 0) {
        // Alignment shifts the whole run only when no child is flexible; otherwise the children's
        // slots take up the surplus.
        if (total.flexible == 0)
            position += surplus * alignment;
        else
            flexibleMultiplier = surplus / total.flexible;
    }
    // Short of room, all slots shrink by the same fraction: size 150 between min 100 and preferred
    // 200 gives 0.5. Below the minimum the fraction stays 0 and the children overflow. Equal
    // totals are kept apart to avoid dividing by zero.
    if (total.min != total.preferred) minMaxLerp = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
    else minMaxLerp = 1;
    for (GameObject* child : children) {
        Sizes s = ChildSizes(child, pAxis, control, expand);
        float slot = Lerp(s.min, s.preferred, minMaxLerp) + s.flexible * flexibleMultiplier;
        if (control) {
            SetAlongAxis(child, pAxis, position, slot);
        } else {
            // The child keeps its size and is aligned within its slot, so force-expanding spreads
            // uncontrolled children apart without stretching them.
            float own = Along(CurrentSize(child), pAxis);
            SetAlongAxis(child, pAxis, position + (slot - own) * alignment, own);
        }
        position += slot + pGroup.spacing;
    }
}

void ApplyFitter(GameObject* pObject, const ContentSizeFitter& pFitter, int pAxis) {
    auto fit = pAxis ? pFitter.verticalFit : pFitter.horizontalFit;
    if (fit == ContentSizeFitter::Fit::Unconstrained) return;
    float target = FitterTarget(pObject, pAxis, fit);
    RectTransform& t = pObject->rect();
    Vec2 parent = pObject->parent() ? RectLayout::Size(pObject->parent()) : RectLayout::RootSize();
    // The anchors already contribute this much of the size, and sizeDelta is added to it. Anchors
    // 0 to 1 in a parent 400 wide with a target of 150 need a sizeDelta of -250.
    float span = (Along(t.anchorMax, pAxis) - Along(t.anchorMin, pAxis)) * Along(parent, pAxis);
    Along(t.sizeDelta, pAxis) = target - span;
}

void Visit(GameObject* pObject, int pAxis) {
    if (!pObject->activeSelf() || pObject->IsDestroyed()) return;
    // The fitter goes first so that the group arranges its children inside the new size. The
    // children follow last, since their own layout reads the size just given to them.
    if (auto* fitter = Enabled<ContentSizeFitter>(pObject)) ApplyFitter(pObject, *fitter, pAxis);
    if (auto* group = Enabled<LayoutGroup>(pObject)) Arrange(pObject, *group, pAxis);
    for (size_t i = 0; i < pObject->ChildCount(); ++i) Visit(pObject->Child(i), pAxis);
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(GameObject* pRoot) {
    if (!pRoot) return;
    Visit(pRoot, 0);
    Visit(pRoot, 1);
}

namespace {

// The objects of each root that lay out (an enabled fitter or layout group), in walk order, as
// the tree was at a count of scene changes: until the tree changes again (objects made, moved,
// shown, hidden or destroyed, components added, enabled or removed, all marked) only they are
// visited, in that order, which lays out just as a walk of the whole tree does.
struct LayoutRebuilderPlan {
    uint64_t changes = UINT64_MAX;  // the scene's change count, less area changes (AreaChanges)
    std::vector<GameObject*> objects;
    std::vector<size_t> rootEnds;  // where each root's objects end
};

// Skips the same subtrees as Visit and lists parents before children, an order the replay in
// RebuildAll depends on.
void LayoutRebuilderGather(GameObject* pObject, std::vector<GameObject*>& pOut) {
    if (!pObject->activeSelf() || pObject->IsDestroyed()) return;
    if (Enabled<ContentSizeFitter>(pObject) || Enabled<LayoutGroup>(pObject)) pOut.push_back(pObject);
    for (size_t i = 0; i < pObject->ChildCount(); ++i) LayoutRebuilderGather(pObject->Child(i), pOut);
}

}  // namespace

void LayoutRebuilder::RebuildAll() {
    static LayoutRebuilderPlan plan;
    // Only the gathering is skipped when the count is unchanged; the fitters and groups still run
    // on every call. The stored pointers are raw, so destroying an object must change this count.
    uint64_t changes = GameObject::ChangeCounter() - AreaChanges::Counter();
    if (changes != plan.changes) {
        plan.objects.clear();
        plan.rootEnds.clear();
        for (GameObject* root : World::Instance().RootList()) {
            if (root) LayoutRebuilderGather(root, plan.objects);
            // A null root still records an end, which gives it an empty range.
            plan.rootEnds.push_back(plan.objects.size());
        }
        plan.changes = changes;
    }
    size_t begin = 0;
    for (size_t end : plan.rootEnds) {
        // Finishes both axes of one root before starting the next, as ForceRebuildLayoutImmediate
        // does for a single tree.
        for (int axis = 0; axis < 2; ++axis)
            for (size_t i = begin; i < end; ++i) {
                GameObject* object = plan.objects[i];
                if (auto* fitter = Enabled<ContentSizeFitter>(object)) ApplyFitter(object, *fitter, axis);
                if (auto* group = Enabled<LayoutGroup>(object)) Arrange(object, *group, axis);
            }
        begin = end;
    }
}

// These queries measure afresh without moving anything, and a null object measures 0.
float LayoutRebuilder::MinSize(GameObject* pObject, int pAxis) { return pObject ? ElementSizes(pObject, pAxis).min : 0; }
float LayoutRebuilder::PreferredSize(GameObject* pObject, int pAxis) {
    return pObject ? ElementSizes(pObject, pAxis).preferred : 0;
}
float LayoutRebuilder::FlexibleSize(GameObject* pObject, int pAxis) {
    return pObject ? ElementSizes(pObject, pAxis).flexible : 0;
}

}  // namespace Engine
