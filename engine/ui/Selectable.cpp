/*
 * Turns pointer events and the interactable switches into one state and shows it on the target
 * graphic. The pointer handlers only keep two flags, down and inside; CurrentState derives the
 * state from them and from IsInteractable, and RefreshLook applies it when it differs from the one
 * last shown. Update repeats that check, so changes that reach this control without a call, such
 * as a canvas group switched off above it, show too.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/layout/FieldBinder.h"
#include "engine/ui/AreaChanges.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiProps.h"

namespace Engine {

void Selectable::SetInteractable(bool pInteractable) {
    if (pInteractable == _interactable) return;
    _interactable = pInteractable;
    // A control that can no longer be used must not stay selected.
    if (!_interactable && EventSystem::Instance().currentSelected() == gameObject())
        EventSystem::Instance().SetSelected(nullptr);
    RefreshLook();
}

bool Selectable::IsInteractable() const {
    if (!_interactable || !gameObject()) return false;
    uint64_t changes = GameObject::ChangeCounter() - AreaChanges::Counter();
    // The walk over the groups above is repeated only when the count has moved since the last one.
    // The starting value UINT64_MAX forces the first walk. The control's own switch is tested
    // before this and is not cached.
    if (changes != _groupsCheckedAt) {
        _groupsInteractable = CanvasGroup::EffectiveInteractable(gameObject());
        _groupsCheckedAt = changes;
    }
    return _groupsInteractable;
}

Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) return State::Disabled;
    // The order is the priority: disabled hides a press, and a press hides the highlight. A press
    // dragged off the control shows as normal, and as pressed again when the pointer returns.
    if (IsPressed()) return State::Pressed;
    if (_pointerInside) return State::Highlighted;
    return State::Normal;
}

void Selectable::SetTargetGraphic(Graphic* pGraphic) {
    _targetGraphic = Weak<Graphic>(pGraphic);
    RefreshLook(true);
}

void Selectable::Select() {
    if (IsInteractable() && gameObject()) EventSystem::Instance().SetSelected(gameObject());
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    _pointerDown = true;
    // A press counts only while the pointer is inside, so this makes it show even if no enter
    // event came first.
    _pointerInside = true;
    Select();
    RefreshLook();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Not tied to IsInteractable, so a control disabled while held still lets go of its press.
    _pointerDown = false;
    RefreshLook();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _pointerInside = true;
    RefreshLook();
}

void Selectable::OnPointerExit(PointerEventData&) {
    _pointerInside = false;
    RefreshLook();
}

void Selectable::Awake() {
    if (!_targetGraphic.WasSet() && gameObject()) _targetGraphic = Weak<Graphic>(gameObject()->GetComponent<Graphic>());
}

void Selectable::OnEnable() { RefreshLook(true); }

void Selectable::OnDisable() {
    // Cleared so that the control does not come back pressed or highlighted when it is enabled
    // again.
    _pointerDown = false;
    _pointerInside = false;
    RefreshLook(true);
}

void Selectable::Update() { RefreshLook(); }

void Selectable::RefreshLook(bool pForce) {
    State state = isActiveAndEnabled() ? CurrentState() : State::Normal;
    // _shownState starts as Normal, so without _lookApplied a control that begins in that state
    // would never get its first look.
    if (!pForce && _lookApplied && state == _shownState) return;
    _shownState = state;
    _lookApplied = true;
    Graphic* graphic = _targetGraphic.Get();
    if (!graphic) return;
    if (_transition == Transition::ColorTint) {
        Color c = state == State::Disabled      ? _disabledColor
                  : state == State::Pressed     ? _pressedColor
                  : state == State::Highlighted ? _highlightedColor
                                                : _normalColor;
        // The multiplier can lift dark tints, but each channel stops at 1: 0.78 with a multiplier
        // of 2 gives 1, not 1.56.
        graphic->SetTint({std::min(1.0f, c.r * _colorMultiplier), std::min(1.0f, c.g * _colorMultiplier),
                          std::min(1.0f, c.b * _colorMultiplier), std::min(1.0f, c.a * _colorMultiplier)});
    } else if (_transition == Transition::SpriteSwap) {
        if (auto* image = dynamic_cast<Image*>(graphic)) {
            // The last branch is a temporary, so the whole expression yields a copy, which the
            // const reference keeps alive until the call below.
            const std::string& sprite = state == State::Disabled      ? _disabledSprite
                                        : state == State::Pressed     ? _pressedSprite
                                        : state == State::Highlighted ? _highlightedSprite
                                                                      : std::string();
            image->SetOverrideSprite(sprite);
        }
    }
}

bool Selectable::Configure(const Props& pProps, std::string* pError) {
    _interactable = pProps.Bool("interactable", _interactable);
    if (!UiProps::EnumOf(pProps, "transition", {"None", "ColorTint", "SpriteSwap"}, &_transition, pError)) return false;
    if (!UiProps::ColorKey(pProps, "normalColor", &_normalColor, pError) ||
        !UiProps::ColorKey(pProps, "highlightedColor", &_highlightedColor, pError) ||
        !UiProps::ColorKey(pProps, "pressedColor", &_pressedColor, pError) ||
        !UiProps::ColorKey(pProps, "disabledColor", &_disabledColor, pError))
        return false;
    _colorMultiplier = static_cast<float>(pProps.Number("colorMultiplier", _colorMultiplier));
    _highlightedSprite = pProps.String("highlightedSprite", _highlightedSprite);
    _pressedSprite = pProps.String("pressedSprite", _pressedSprite);
    _disabledSprite = pProps.String("disabledSprite", _disabledSprite);
    return true;
}

void Selectable::DeclareFields(FieldBinder& pBinder) { pBinder.Bind("targetGraphic", _targetGraphic); }

}  // namespace Engine
