/*
 * Follows the keyboard by polling: Update compares its visibility with _open and calls Open, Close
 * or, when another object is selected, Place. Place measures the field on screen, resizes the
 * spacer at once and schedules MoveTo, which shifts the content after a short delay. _restY is the
 * unlifted position and _appliedLift the shift now in effect; Place's sum holds only while
 * _appliedLift matches what is on screen.
 */
#include "app/account/KeyboardSizeOffset.h"

#include <algorithm>

#include "app/account/KeyboardArea.h"
#include "app/account/QelField.h"
#include "engine/anim/TweenEngine.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiTree.h"

namespace Obrin::QELWorld {

bool KeyboardSizeOffset::Configure(const Engine::Props& pProps, std::string* pError) {
    (void)pError;
    _margin = static_cast<float>(pProps.Number("margin", _margin));
    return true;
}

void KeyboardSizeOffset::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_contentGroup", _contentGroup);
    pBinder.Bind("_layoutElement", _layoutElement);
}

void KeyboardSizeOffset::Update() {
    // Screen corners place the form: any tree under the app's root canvas lifts, with or without
    // a canvas component of its own.
    bool visible = KeyboardArea::Visible();
    if (visible && !_open)
        Open();
    else if (!visible && _open)
        Close();
    else if (_open && Engine::EventSystem::Instance().currentSelected() != _placedFor.Get())
        Place();
}

void KeyboardSizeOffset::OnDisable() {
    // Puts the spacer and content back and cancels a waiting move, so the form is not left lifted
    // while disabled.
    if (_open) Close();
}

std::string KeyboardSizeOffset::TweenId() const {
    // The address keeps ids of live instances apart, so killing by id leaves other forms' moves
    // alone.
    return "KeyboardSizeOffset_" + std::to_string(reinterpret_cast<uintptr_t>(this));
}

void KeyboardSizeOffset::Open() {
    Engine::TweenEngine::Default().KillById(TweenId());
    _open = true;
    // Read before any lift is applied, because Close returns the content to this value.
    if (Engine::GameObject* content = _contentGroup.Get()) _restY = content->rect().anchoredPosition.y;
    _appliedLift = 0;
    KeyboardArea::EnsureBand();
    Place();
}

void KeyboardSizeOffset::Place() {
    Engine::GameObject* selected = Engine::EventSystem::Instance().currentSelected();
    // Recorded before the early return, so Update does not call Place again every frame when there
    // is nothing to place.
    _placedFor = Engine::Weak<Engine::GameObject>(selected);
    Engine::GameObject* content = _contentGroup.Get();
    if (!selected || !content) return;
    // The whole field (with its error line) stays in view, not only the text being typed.
    const Engine::GameObject* shown = selected;
    if (auto* field = selected->GetComponentInParent<QelField>()) shown = field->gameObject();
    // Target pixels grow downwards: the field's lowest corner against the keyboard's top edge.
    float bottom = 0;
    for (const Engine::Vec2& corner : Engine::UiTree::ScreenCorners(shown))
        bottom = std::max(bottom, corner.y);
    // The corners already include the current lift, so this is the change still needed, not the
    // total. With a bottom of 1400, a keyboard top of 1320, a scale of 2 and a margin of 40, it is
    // 80 / 2 + 40 = 80.
    float overlap = (bottom - KeyboardArea::TopPixel()) / Engine::Screen::Scale() + _margin;
    // A negative overlap lowers the content again: from a lift of 80, an overlap of -20 gives 60.
    // The floor of 0 keeps it from sinking below its rest position.
    float lift = std::max(0.0f, _appliedLift + overlap);
    if (lift == _appliedLift) return;
    if (Engine::LayoutElement* spacer = _layoutElement.Get()) {
        spacer->minHeight = lift;
        if (Engine::GameObject* parent = spacer->gameObject()->parent())
            Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
    }
    // Drops a move still waiting for an earlier field, so that it cannot run after this one.
    Engine::TweenEngine::Default().KillById(TweenId());
    // The call runs later, when this component may be gone, so it holds a weak reference and
    // checks it.
    Engine::Weak<KeyboardSizeOffset> self(this);
    Engine::TweenEngine::Default()
        .DelayedCall(MOVE_DELAY,
                     [self, lift] {
                         if (KeyboardSizeOffset* me = self.Get()) me->MoveTo(lift);
                     })
        .SetId(TweenId())
        .SetUpdate(true);
}

void KeyboardSizeOffset::MoveTo(float pLift) {
    _appliedLift = pLift;
    if (Engine::GameObject* content = _contentGroup.Get())
        Engine::GameObject::SetDrawn(content->rect().anchoredPosition.y, _restY + pLift);
}

void KeyboardSizeOffset::Close() {
    Engine::TweenEngine::Default().KillById(TweenId());
    _open = false;
    _placedFor = nullptr;
    if (Engine::LayoutElement* spacer = _layoutElement.Get()) {
        spacer->minHeight = 0;
        if (Engine::GameObject* parent = spacer->gameObject()->parent())
            Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
    }
    // If the delayed move never ran, the lift is still 0 and the content has not left its place.
    if (_appliedLift != 0) MoveTo(0);
}

}  // namespace Obrin::QELWorld
