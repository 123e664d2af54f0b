/*
 * Keeps a number inside a range and shows it through the anchors of the fill and the handle. A
 * press or drag is turned into a fraction of the area's length, then into a value, and ends in
 * Set, as do the public setters. Set clamps, ignores an unchanged value, moves the visuals and
 * only then runs the event, so listeners find the slider already up to date.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/RectLayout.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/UiProps.h"
#include "engine/ui/UiTree.h"

namespace Engine {

float Slider::ClampValue(float pValue) const {
    // std::clamp needs its bounds in order, so a range given backwards, such as 10 to 0, is sorted
    // first.
    float v = std::clamp(pValue, std::min(_minValue, _maxValue), std::max(_minValue, _maxValue));
    return _wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float pValue) { Set(pValue, true); }
void Slider::SetValueWithoutNotify(float pValue) { Set(pValue, false); }

void Slider::Set(float pValue, bool pNotify) {
    float v = ClampValue(pValue);
    if (v == _value) return;
    _value = v;
    UpdateVisuals();
    if (pNotify) _onValueChanged.Invoke(_value);
}

float Slider::normalizedValue() const {
    if (_maxValue == _minValue) return 0;
    // Works for a backwards range too: 2.5 in a range from 10 to 0 gives -7.5 / -10 = 0.75.
    return std::clamp((_value - _minValue) / (_maxValue - _minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float pValue) { SetValue(_minValue + (_maxValue - _minValue) * pValue); }

void Slider::SetRange(float pMin, float pMax) {
    _minValue = pMin;
    _maxValue = pMax;
    Set(_value, true);
    // Set does nothing when the value still fits, yet its place has changed: 5 is half of 0..10
    // but a quarter of 0..20.
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool vertical = _direction == Direction::BottomToTop || _direction == Direction::TopToBottom;
    bool reverse = _direction == Direction::RightToLeft || _direction == Direction::TopToBottom;
    int axis = vertical ? 1 : 0;
    auto component = [](Vec2& v, int a) -> float& { return a ? v.y : v.x; };
    if (GameObject* fill = _fillRect.Get()) {
        RectTransform& r = fill->rect();
        // Only the slider's own axis is written; the other anchors stay as laid out. At n = 0.25 a
        // reversed fill spans 0.75 to 1 and its handle sits at 0.75.
        component(r.anchorMin, axis) = reverse ? 1 - n : 0;
        component(r.anchorMax, axis) = reverse ? 1 : n;
    }
    if (GameObject* handle = _handleRect.Get()) {
        RectTransform& r = handle->rect();
        float at = reverse ? 1 - n : n;
        component(r.anchorMin, axis) = at;
        component(r.anchorMax, axis) = at;
    }
    GameObject::MarkChanged();
}

void Slider::SetFromPointer(const PointerEventData& pData) {
    // The pointer maps onto the area that the fill or the handle moves in.
    GameObject* area = gameObject();
    // The fill's parent is preferred, then the handle's; with neither, the slider's own rectangle
    // is used.
    if (GameObject* fill = _fillRect.Get(); fill && fill->parent()) area = fill->parent();
    else if (GameObject* handle = _handleRect.Get(); handle && handle->parent()) area = handle->parent();
    Vec2 local;
    if (!UiTree::ScreenToRectPoint(area, pData.position, &local)) return;
    Vec2 size = RectLayout::Size(area);
    bool vertical = _direction == Direction::BottomToTop || _direction == Direction::TopToBottom;
    bool reverse = _direction == Direction::RightToLeft || _direction == Direction::TopToBottom;
    float length = vertical ? size.y : size.x;
    if (length <= 0) return;
    // A point 50 along a length of 200 gives 0.25, or 0.75 when reversed. Points beyond the ends
    // give the end values, so a drag may leave the area.
    float n = std::clamp((vertical ? local.y : local.x) / length, 0.0f, 1.0f);
    SetNormalizedValue(reverse ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& pData) {
    Selectable::OnPointerDown(pData);
    // The base handler returns nothing even when it ignored the press, so the switch is tested
    // again here.
    if (IsInteractable()) SetFromPointer(pData);
}

void Slider::OnBeginDrag(PointerEventData&) {}

void Slider::OnDrag(PointerEventData& pData) {
    if (IsInteractable()) SetFromPointer(pData);
}

bool Slider::Configure(const Props& pProps, std::string* pError) {
    if (!Selectable::Configure(pProps, pError)) return false;
    _minValue = static_cast<float>(pProps.Number("minValue", _minValue));
    _maxValue = static_cast<float>(pProps.Number("maxValue", _maxValue));
    _wholeNumbers = pProps.Bool("wholeNumbers", _wholeNumbers);
    if (!UiProps::EnumOf(pProps, "direction", {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"},
                         &_direction, pError))
        return false;
    // Read last, because clamping needs the range and the whole-number switch. No event runs, and
    // the anchors wait for Awake.
    _value = ClampValue(static_cast<float>(pProps.Number("value", _value)));
    return true;
}

void Slider::DeclareFields(FieldBinder& pBinder) {
    Selectable::DeclareFields(pBinder);
    pBinder.Bind("fillRect", _fillRect);
    pBinder.Bind("handleRect", _handleRect);
}

void Slider::Awake() {
    Selectable::Awake();
    UpdateVisuals();
}

}  // namespace Engine
