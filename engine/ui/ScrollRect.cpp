/*
 * Moves a content rectangle by changing its anchored position in answer to drags, wheel steps,
 * inertia and direct calls. They all end in MoveContent, which drops the axes that are off, takes
 * back any overshoot when clamped, and then runs the change event. OnDrag also builds up the
 * velocity that LateUpdate spends once the drag has ended.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/RectLayout.h"
#include "engine/core/Time.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/UiProps.h"

namespace Engine {

// Content and viewport are both taken in canvas space, so their edges can be compared. Callers
// check _content first.
Rect ScrollRect::ContentRect() const { return RectLayout::CanvasRect(_content.Get()); }
Rect ScrollRect::ViewportRect() const { return RectLayout::CanvasRect(viewport()); }

Vec2 ScrollRect::Overshoot() const {
    if (!_content) return {};
    Rect c = ContentRect(), v = ViewportRect();
    // Gives the signed move for one axis. Against a viewport from 0 to 100, content from 10 to 310
    // gives -10, and a small one from 70 to 120 gives -20.
    auto axis = [](float cMin, float cSize, float vMin, float vSize) {
        // Content larger than the viewport must cover it; a smaller one must stay inside it.
        float cMax = cMin + cSize, vMax = vMin + vSize;
        if (cSize >= vSize) {
            if (cMin > vMin) return vMin - cMin;
            if (cMax < vMax) return vMax - cMax;
        } else {
            if (cMax > vMax) return vMax - cMax;
            if (cMin < vMin) return vMin - cMin;
        }
        return 0.0f;
    };
    return {axis(c.x, c.w, v.x, v.w), axis(c.y, c.h, v.y, v.h)};
}

void ScrollRect::MoveContent(Vec2 pDelta) {
    GameObject* content = _content.Get();
    if (!content) return;
    if (!_horizontal) pDelta.x = 0;
    if (!_vertical) pDelta.y = 0;
    if (pDelta.x == 0 && pDelta.y == 0) return;
    Vec3& pos = content->rect().anchoredPosition;
    pos.x += pDelta.x;
    pos.y += pDelta.y;
    if (_movementType == MovementType::Clamped) {
        // Measured after the move, so it corrects the new position. A corrected axis also loses
        // its velocity, or inertia would keep pushing at the edge.
        Vec2 back = Overshoot();
        if (_horizontal) pos.x += back.x;
        if (_vertical) pos.y += back.y;
        if (back.x != 0) _velocity.x = 0;
        if (back.y != 0) _velocity.y = 0;
    }
    GameObject::MarkChanged();
    _onValueChanged.Invoke(normalizedPosition());
}

Vec2 ScrollRect::normalizedPosition() const {
    if (!_content) return {};
    Rect c = ContentRect(), v = ViewportRect();
    auto axis = [](float cMin, float cSize, float vMin, float vSize) {
        float range = cSize - vSize;
        // Content that fits has no scroll range, and dividing by it could mean dividing by zero.
        // Otherwise content of 300 at -50 in a viewport of 100 at 0 gives 50 / 200 = 0.25.
        if (range <= 0) return 0.0f;
        return std::clamp((vMin - cMin) / range, 0.0f, 1.0f);
    };
    return {axis(c.x, c.w, v.x, v.w), axis(c.y, c.h, v.y, v.h)};
}

void ScrollRect::SetNormalizedPosition(Vec2 pPosition) {
    if (!_content) return;
    Rect c = ContentRect(), v = ViewportRect();
    // Wanted content minimum: vMin - n * (cSize - vSize).
    Vec2 delta{(v.x - pPosition.x * std::max(0.0f, c.w - v.w)) - c.x, (v.y - pPosition.y * std::max(0.0f, c.h - v.h)) - c.y};
    MoveContent(delta);
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
    _dragging = true;
    _velocity = {};
}

void ScrollRect::OnDrag(PointerEventData& pData) {
    MoveContent(pData.delta);
    float dt = Time::unscaledDeltaTime();
    // A zero frame time cannot give a speed. A delta of 10 in 0.02 s is 500 units a second.
    if (dt > 0) {
        Vec2 now = pData.delta * (1 / dt);
        _velocity = Lerp(_velocity, now, 0.5f);  // smooth over a few frames
    }
}

void ScrollRect::OnEndDrag(PointerEventData&) { _dragging = false; }

void ScrollRect::OnScroll(PointerEventData& pData) {
    Vec2 delta = pData.scrollDelta * _scrollSensitivity;
    // A plain wheel scrolls the axis there is.
    if (!_vertical && _horizontal && delta.x == 0) delta.x = delta.y;
    // Wheel up shows what is above: the content moves down.
    MoveContent({-delta.x, -delta.y});
}

void ScrollRect::LateUpdate() {
    if (_dragging || !_inertia) {
        if (!_inertia) _velocity = {};
        return;
    }
    if (std::fabs(_velocity.x) < 1 && std::fabs(_velocity.y) < 1) {
        _velocity = {};
        return;
    }
    float dt = Time::unscaledDeltaTime();
    if (dt <= 0) return;
    MoveContent(_velocity * dt);
    // The power of the frame time keeps the decay independent of frame rate: at 0.135, a speed of
    // 1000 is 135 after one second. Decaying after the move leaves an axis stopped at an edge at
    // zero.
    _velocity = _velocity * static_cast<float>(std::pow(_decelerationRate, dt));
}

bool ScrollRect::Configure(const Props& pProps, std::string* pError) {
    _horizontal = pProps.Bool("horizontal", _horizontal);
    _vertical = pProps.Bool("vertical", _vertical);
    _inertia = pProps.Bool("inertia", _inertia);
    _decelerationRate = static_cast<float>(pProps.Number("decelerationRate", _decelerationRate));
    _scrollSensitivity = static_cast<float>(pProps.Number("scrollSensitivity", _scrollSensitivity));
    return UiProps::EnumOf(pProps, "movementType", {"Unrestricted", "Clamped"}, &_movementType, pError);
}

void ScrollRect::DeclareFields(FieldBinder& pBinder) {
    pBinder.Bind("content", _content);
    pBinder.Bind("viewport", _viewport);
}

}  // namespace Engine
