#pragma once
// Base of the controls a player presses (buttons, toggles, sliders, input fields, drop-downs):
// the interactable switch and the looks of the states normal, highlighted (pointer over),
// pressed and disabled, shown on a target graphic as a colour tint or by swapping its sprite.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Props.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class FieldBinder;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable() const { return _interactable; }
    void SetInteractable(bool pInteractable);
    // Its own switch and every canvas group above it.
    bool IsInteractable() const;
    bool IsPressed() const { return _pointerDown && _pointerInside; }
    State CurrentState() const;

    Graphic* targetGraphic() const { return _targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* pGraphic);
    Transition transition() const { return _transition; }

    // Makes this the event system's selected object.
    void Select();

    void OnPointerDown(PointerEventData& pData) override;
    void OnPointerUp(PointerEventData& pData) override;
    void OnPointerEnter(PointerEventData& pData) override;
    void OnPointerExit(PointerEventData& pData) override;
    void OnSelect() override {}
    void OnDeselect() override {}

    bool Configure(const Props& pProps, std::string* pError) override;
    // "targetGraphic": the graphic that shows the state (default: the graphic on this object).
    void DeclareFields(FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // Applies the look of the current state when it changed (or always with pForce).
    void RefreshLook(bool pForce = false);

private:
    bool _interactable = true;
    bool _pointerDown = false;
    bool _pointerInside = false;
    Transition _transition = Transition::ColorTint;
    Weak<Graphic> _targetGraphic;
    Color _normalColor{1, 1, 1, 1};
    Color _highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color _pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color _disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float _colorMultiplier = 1;
    std::string _highlightedSprite;
    std::string _pressedSprite;
    std::string _disabledSprite;
    State _shownState = State::Normal;
    bool _lookApplied = false;
    // The canvas groups' interactable switch above, as found at a count of scene changes (less
    // area changes): groups, their switches and the tree above change only with a mark.
    mutable uint64_t _groupsCheckedAt = UINT64_MAX;
    mutable bool _groupsInteractable = true;
};

}  // namespace Engine
