#pragma once
// Moves a content rectangle inside a viewport by dragging or the mouse wheel, kept inside the
// viewport when clamped, with inertia after a drag. Pair with a RectMask on the viewport.
#include "engine/core/GameObject.h"
#include "engine/core/Props.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class FieldBinder;

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler, public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Clamped };

    GameObject* content() const { return _content.Get(); }
    void SetContent(GameObject* pContent) { _content = Weak<GameObject>(pContent); }
    GameObject* viewport() const { return _viewport ? _viewport.Get() : gameObject(); }
    bool horizontal() const { return _horizontal; }
    bool vertical() const { return _vertical; }
    Vec2 velocity() const { return _velocity; }
    void StopMovement() { _velocity = {}; }
    // 0..1 along each axis: 0 shows the content's left / bottom edge, 1 its right / top edge.
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 pPosition);
    // Moves the content by pDelta canvas units (clamped when so configured).
    void MoveContent(Vec2 pDelta);
    UiEvent<Vec2>& onValueChanged() { return _onValueChanged; }

    void OnBeginDrag(PointerEventData& pData) override;
    void OnDrag(PointerEventData& pData) override;
    void OnEndDrag(PointerEventData& pData) override;
    void OnScroll(PointerEventData& pData) override;

    // "horizontal", "vertical", "movementType", "inertia", "decelerationRate", "scrollSensitivity".
    bool Configure(const Props& pProps, std::string* pError) override;
    // "content" (required to scroll), "viewport" (default: this object).
    void DeclareFields(FieldBinder& pBinder) override;

protected:
    void LateUpdate() override;

private:
    // How far the content must move to be back inside the viewport.
    Vec2 Overshoot() const;
    Rect ContentRect() const;
    Rect ViewportRect() const;

    Weak<GameObject> _content;
    Weak<GameObject> _viewport;
    bool _horizontal = false;
    bool _vertical = true;
    MovementType _movementType = MovementType::Clamped;
    bool _inertia = true;
    float _decelerationRate = 0.135f;  // velocity left after one second
    float _scrollSensitivity = 40;     // canvas units per wheel step
    bool _dragging = false;
    Vec2 _velocity;
    UiEvent<Vec2> _onValueChanged;
};

}  // namespace Engine
