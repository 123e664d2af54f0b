/*
 * Parts a pair of clouds by moving each one to an anchored x one cloud width off to its own side,
 * either directly or through tweens that share one id, so that OnDestroy can stop both together.
 */
#include "app/world/CloudsController.h"

#include "app/frame/Timing.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/core/RectLayout.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Image.h"

namespace Obrin::QELWorld {
namespace {

void SlideOut(Engine::Image* pCloud, float pSign, float pDelay, float pTime) {
    if (!pCloud) return;
    Engine::GameObject* cloud = pCloud->gameObject();
    float x = pSign * Engine::RectLayout::Size(cloud).x;
    // A zero time with a positive delay still goes through the tween, since the wait has to be
    // kept.
    if (pTime <= 0 && pDelay <= 0) {
        Engine::GameObject::SetDrawn(cloud->rect().anchoredPosition.x, x);
        return;
    }
    Engine::TweenAnchorPosX(cloud, x, pTime)
        .SetEase(Engine::Ease::InOutSine)
        .SetDelay(pDelay)
        .SetId(CloudsController::TWEEN_ID);
}

}  // namespace

void CloudsController::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_cloudLeft", _cloudLeft);
    pBinder.Bind("_cloudRight", _cloudRight);
}

void CloudsController::OnDestroy() { KillById(TWEEN_ID); }

void CloudsController::AnimateClouds(float pDelay, float pTime) {
    SlideOut(_cloudLeft.Get(), -1, pDelay, pTime);
    // A pDelay of 0.4 starts this cloud at 0.5.
    SlideOut(_cloudRight.Get(), 1, pDelay * 1.25f, pTime);
}

}  // namespace Obrin::QELWorld
