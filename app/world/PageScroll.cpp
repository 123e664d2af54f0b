/*
 * Moves the map content in answer to drags, wheel steps and ScrollTo. MoveBy applies user movement
 * and records the nearest position within the soft limit; Update later tweens the content there
 * when nothing else is moving it. _isDragging, _tweenActive and exteriorMovement decide who owns
 * the position, so a path that moves the content must set and clear them. Scrolling down the map
 * makes y more negative.
 */
#include "app/world/PageScroll.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/frame/Timing.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/core/Props.h"
#include "engine/layout/FieldBinder.h"

namespace Obrin::QELWorld {
namespace {

constexpr float EPSILON = std::numeric_limits<float>::epsilon();

}  // namespace

bool PageScroll::Configure(const Engine::Props& pProps, std::string*) {
    _wheelStep = static_cast<float>(pProps.Number("wheelStep", _wheelStep));
    return true;
}

void PageScroll::DeclareFields(Engine::FieldBinder& pBinder) { pBinder.Bind("_scrollContent", _scrollContent); }

void PageScroll::Start() {
    // The rest position is read before the kept one is applied; the other way round, the kept
    // position would become the upper bound.
    _restPosition = ContentY();
    if (std::fabs(_lastValidPosition) > EPSILON) SetContentY(_lastValidPosition);
}

void PageScroll::OnDestroy() { KillById(TWEEN_ID); }

float PageScroll::ContentY() const {
    Engine::GameObject* content = _scrollContent.Get();
    return content ? content->rect().anchoredPosition.y : 0;
}

void PageScroll::SetContentY(float pY) {
    Engine::GameObject* content = _scrollContent.Get();
    if (!content) return;
    Engine::GameObject::SetDrawn(content->rect().anchoredPosition.y, pY);
}

void PageScroll::SetSoftLimit(float pSoftLimit) {
    ScrollSoftLimit = pSoftLimit;
    ScrollHardLimit = pSoftLimit + HARD_LIMIT_MARGIN;
}

void PageScroll::OnBeginDrag(Engine::PointerEventData&) {
    if (!DragEnabled) return;
    _isDragging = true;
    // The hand takes over from a snap-back under way; otherwise both would write the same y.
    if (_tweenActive) {
        KillById(TWEEN_ID);
        _tweenActive = false;
    }
}

void PageScroll::OnDrag(Engine::PointerEventData& pData) {
    if (!_isDragging || exteriorMovement) return;
    MoveBy(pData.delta.y);
}

void PageScroll::OnEndDrag(Engine::PointerEventData&) {
    if (exteriorMovement) return;  // a programmatic scroll ends the drag itself
    _isDragging = false;
}

void PageScroll::OnScroll(Engine::PointerEventData& pData) {
    if (!DragEnabled || exteriorMovement || _isDragging) return;
    if (_tweenActive) {
        KillById(TWEEN_ID);
        _tweenActive = false;
    }
    // Wheel up shows what is above: the content moves down.
    MoveBy(-pData.scrollDelta.y * _wheelStep);
}

void PageScroll::MoveBy(float pDeltaY) {
    // The factor is the one left by the previous move, so resistance lags one step behind the
    // position.
    float y = std::clamp(ContentY() + pDeltaY * _scrollFactor, LowerLimit, UpperLimit);
    SetContentY(y);
    // The clamp needs -ScrollSoftLimit to be no greater than _restPosition.
    _lastValidPosition = std::clamp(y, -ScrollSoftLimit, _restPosition);
    float span = ScrollHardLimit - ScrollSoftLimit;
    // With a soft limit of 1000 and a hard limit of 1300, y = -1150 gives -150 / 300 + 1 = 0.5, so
    // the next drag of 10 moves the content 5. At -1300 the factor is 0.
    if (y + ScrollSoftLimit < 0 && span > 0)
        _scrollFactor = std::clamp((y + ScrollSoftLimit) / span + 1, 0.0f, 1.0f);
    else
        _scrollFactor = 1;
}

void PageScroll::Update() {
    if (_isDragging || _tweenActive || exteriorMovement) return;
    // Rests where it was left inside the soft limit; anything else eases back there.
    if (std::fabs(ContentY() - _lastValidPosition) <= EPSILON) return;
    Engine::GameObject* content = _scrollContent.Get();
    if (!content) return;
    _tweenActive = true;
    _scrollFactor = 1;
    // Both endings clear the flag, since a tween killed by a new drag never completes and Update
    // would stay blocked.
    Engine::TweenAnchorPosY(content, _lastValidPosition, SNAP_BACK_TIME)
        .SetId(TWEEN_ID)
        .OnComplete([this] { _tweenActive = false; })
        .OnKill([this] { _tweenActive = false; });
}

void PageScroll::ScrollTo(float pDestination) {
    KillById(TWEEN_ID);
    _tweenActive = false;
    DragEnabled = false;
    exteriorMovement = true;
    // Posing as a drag keeps Update from starting a snap-back and OnScroll from moving the content
    // during the tween.
    _isDragging = true;
    float destination = std::clamp(pDestination, -ScrollSoftLimit, _restPosition);
    Engine::GameObject* content = _scrollContent.Get();
    auto finish = [this] {
        // Recorded before the flags are cleared, so the next Update finds the content already at
        // its valid position and starts no tween.
        _lastValidPosition = std::clamp(ContentY(), -ScrollSoftLimit, _restPosition);
        exteriorMovement = false;
        _isDragging = false;
        KillById(TWEEN_ID);
        DragEnabled = true;
    };
    if (!content) {
        finish();
        return;
    }
    Engine::TweenAnchorPosY(content, destination, SCROLL_TO_TIME).SetId(TWEEN_ID).OnComplete(finish);
}

}  // namespace Obrin::QELWorld
