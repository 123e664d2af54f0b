/*
 * Builds tweens on the default engine from a getter and a setter lambda that capture the bare
 * pointer. Setters that write a field of the rectangle go through Changing, and Bound then makes
 * the object the tween's target. Opacity and canvas group alpha go through their own accessors
 * instead. No value is read while the tween is being built, since the getters are only handed over
 * here.
 */
#include "engine/anim/TweenHelpers.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Opacity.h"

namespace Engine {
namespace {

// Writing the rectangle directly bypasses the object's own change tracking.
RectTransform& Changing(GameObject* pObject) {
    // The mark names no object and comes before the caller's write through the returned reference.
    // Call this anew for every write; a kept reference would change the rectangle without a mark.
    GameObject::MarkChanged();
    return pObject->rect();
}

Tween Bound(GameObject* pObject, Tween pTween) {
    // The lambdas cannot tell whether their pointer still lives, so a tween returned without this
    // target would go on writing to a destroyed object.
    return pTween.SetTarget(pObject);
}

}  // namespace

Tween TweenAnchorPos(GameObject* pObject, Vec2 pEnd, float pDuration) {
    if (!pObject) return {};
    return Bound(pObject,
                 TweenEngine::Default().To([pObject] { return pObject->rect().anchoredPosition.XY(); },
                                           [pObject](Vec2 pValue) {
                                               Vec3& at = Changing(pObject).anchoredPosition;
                                               // The depth is read back at each write, so a change
                                               // made to z while the tween runs survives: with (1,
                                               // 2, 5) in place, a value of (3, 4) gives (3, 4, 5).
                                               at = {pValue.x, pValue.y, at.z};
                                           },
                                           pEnd, pDuration));
}

// Writes x alone, so it can run beside TweenAnchorPosY on the same object without either undoing
// the other.
Tween TweenAnchorPosX(GameObject* pObject, float pEndX, float pDuration) {
    if (!pObject) return {};
    return Bound(pObject, TweenEngine::Default().To(
                              [pObject] { return pObject->rect().anchoredPosition.x; },
                              [pObject](float pValue) { Changing(pObject).anchoredPosition.x = pValue; },
                              pEndX, pDuration));
}

Tween TweenAnchorPosY(GameObject* pObject, float pEndY, float pDuration) {
    if (!pObject) return {};
    return Bound(pObject, TweenEngine::Default().To(
                              [pObject] { return pObject->rect().anchoredPosition.y; },
                              [pObject](float pValue) { Changing(pObject).anchoredPosition.y = pValue; },
                              pEndY, pDuration));
}

Tween TweenLocalPosition(GameObject* pObject, Vec3 pEnd, float pDuration) {
    if (!pObject) return {};
    return Bound(pObject, TweenEngine::Default().To(
                              [pObject] { return pObject->rect().anchoredPosition; },
                              [pObject](Vec3 pValue) { Changing(pObject).anchoredPosition = pValue; }, pEnd,
                              pDuration));
}

Tween TweenAnchorPath(GameObject* pObject, std::vector<Vec3> pPoints, float pDuration, int pResolution) {
    if (!pObject) return {};
    return Bound(pObject, TweenEngine::Default().Path(
                              [pObject] { return pObject->rect().anchoredPosition; },
                              [pObject](Vec3 pValue) { Changing(pObject).anchoredPosition = pValue; },
                              std::move(pPoints), pDuration, pResolution));
}

Tween TweenScale(GameObject* pObject, Vec3 pEnd, float pDuration) {
    if (!pObject) return {};
    return Bound(pObject,
                 TweenEngine::Default().To([pObject] { return pObject->rect().localScale; },
                                           [pObject](Vec3 pValue) { Changing(pObject).localScale = pValue; },
                                           pEnd, pDuration));
}

Tween TweenRotation(GameObject* pObject, float pEndDegrees, float pDuration, bool pShortest) {
    if (!pObject) return {};
    auto get = [pObject] { return pObject->rect().rotation; };
    auto set = [pObject](float pValue) { Changing(pObject).rotation = pValue; };
    TweenEngine& engine = TweenEngine::Default();
    // From 350 to 10 degrees the plain tween turns back through 340, while the shortest one goes
    // on by 20. Full turns need the plain one: 0 to 720 spins twice.
    return Bound(pObject, pShortest ? engine.ToAngle(get, set, pEndDegrees, pDuration)
                                    : engine.To(get, set, pEndDegrees, pDuration));
}

Tween TweenOpacity(GameObject* pObject, float pEnd, float pDuration) {
    if (!pObject) return {};
    return Bound(pObject, TweenEngine::Default().To([pObject] { return GetOpacity(pObject); },
                                                    [pObject](float pValue) { SetOpacity(pObject, pValue); },
                                                    pEnd, pDuration));
}

Tween TweenCanvasGroupAlpha(CanvasGroup* pGroup, float pEnd, float pDuration) {
    if (!pGroup) return {};
    // The target is the group itself, not its game object, so Bound does not fit here.
    return TweenEngine::Default()
        .To([pGroup] { return pGroup->alpha(); }, [pGroup](float pValue) { pGroup->SetAlpha(pValue); }, pEnd,
            pDuration)
        .SetTarget(pGroup);
}

}  // namespace Engine
