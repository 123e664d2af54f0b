#pragma once
// A value between a minimum and a maximum, set by pressing or dragging along the slider. The
// fill rectangle stretches to the value and the handle sits at it (both positioned by anchors
// inside their parent, which is the area the pointer maps onto).
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float value() const { return _value; }
    // Clamped (and rounded for whole numbers); runs onValueChanged when it changes.
    void SetValue(float pValue);
    void SetValueWithoutNotify(float pValue);
    float normalizedValue() const;
    void SetNormalizedValue(float pValue);
    float minValue() const { return _minValue; }
    float maxValue() const { return _maxValue; }
    void SetRange(float pMin, float pMax);
    bool wholeNumbers() const { return _wholeNumbers; }
    Direction direction() const { return _direction; }
    UiEvent<float>& onValueChanged() { return _onValueChanged; }

    void OnPointerDown(PointerEventData& pData) override;
    void OnBeginDrag(PointerEventData& pData) override;
    void OnDrag(PointerEventData& pData) override;

    // "minValue", "maxValue", "value", "wholeNumbers", "direction".
    bool Configure(const Props& pProps, std::string* pError) override;
    // "fillRect", "handleRect", and "targetGraphic".
    void DeclareFields(FieldBinder& pBinder) override;

protected:
    void Awake() override;

private:
    void Set(float pValue, bool pNotify);
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& pData);
    float ClampValue(float pValue) const;

    float _minValue = 0;
    float _maxValue = 1;
    float _value = 0;
    bool _wholeNumbers = false;
    Direction _direction = Direction::LeftToRight;
    Weak<GameObject> _fillRect;
    Weak<GameObject> _handleRect;
    UiEvent<float> _onValueChanged;
};

}  // namespace Engine
