#pragma once
// Tweens of the common properties of UI objects, on the default engine. Each tween has the object
// (or component) as its target, so it dies silently with it; a null object gives an inactive
// tween. Positions are anchored positions: an object's place inside its parent.
#include <vector>

#include "engine/anim/TweenEngine.h"
#include "engine/core/GameObject.h"

namespace Engine {

class CanvasGroup;

Tween TweenAnchorPos(GameObject* pObject, Vec2 pEnd, float pDuration);
Tween TweenAnchorPosX(GameObject* pObject, float pEndX, float pDuration);
Tween TweenAnchorPosY(GameObject* pObject, float pEndY, float pDuration);
// The anchored position with its depth.
Tween TweenLocalPosition(GameObject* pObject, Vec3 pEnd, float pDuration);
// Along a Catmull-Rom curve through pPoints (anchored positions with depth).
Tween TweenAnchorPath(GameObject* pObject, std::vector<Vec3> pPoints, float pDuration, int pResolution = 10);
Tween TweenScale(GameObject* pObject, Vec3 pEnd, float pDuration);
// Degrees, counter-clockwise; pShortest turns at most half a turn to reach the same angle.
Tween TweenRotation(GameObject* pObject, float pEndDegrees, float pDuration, bool pShortest = true);
// Through GetOpacity/SetOpacity: the object's canvas group, else its graphic.
Tween TweenOpacity(GameObject* pObject, float pEnd, float pDuration);
Tween TweenCanvasGroupAlpha(CanvasGroup* pGroup, float pEnd, float pDuration);

// The colour of any graphic component with color() and SetColor(Color) (texts, images).
template <class Graphic>
Tween TweenColor(Graphic* pGraphic, Color pEnd, float pDuration) {
    if (!pGraphic) return {};
    return TweenEngine::Default()
        .To([pGraphic] { return pGraphic->color(); },
            [pGraphic](Color pValue) { pGraphic->SetColor(pValue); }, pEnd, pDuration)
        .SetTarget(pGraphic);
}

}  // namespace Engine
