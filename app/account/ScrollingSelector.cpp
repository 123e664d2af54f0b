/*
 * A wheel that picks one value from a ring, showing the neighbours of the current index in a row
 * of text slots. Drags and flicks gather in _storedMovement, which Update spends on the strip's
 * offset; StepThrough turns each full step of offset into a tick. The mouse wheel and the arrow
 * keys tick directly. Each tick moves the index, rewrites the slots and then raises the value
 * event. InitValues must supply the values before ticks have an effect.
 */
#include "app/account/ScrollingSelector.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/EventSystem.h"

namespace Obrin::QELWorld {

namespace {

constexpr float SCROLLING_SELECTOR_EPSILON = 0.001f;
// Half a step: past it the next slot is nearer the centre than the current one.
constexpr float SCROLLING_SELECTOR_HALF_STEP = ScrollingSelector::MOVEMENT_THRESHOLD / 2;

// One focus is shared by all selectors, so the arrow keys drive a single wheel. Being weak, it
// reads as null once that selector is destroyed.
Engine::Weak<ScrollingSelector>& ScrollingSelectorFocus() {
    static Engine::Weak<ScrollingSelector> focus;
    return focus;
}

bool ScrollingSelectorAboutZero(float pValue) {
    return std::fabs(pValue) < SCROLLING_SELECTOR_EPSILON;
}

}  // namespace

void ScrollingSelector::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_scroll", _scroll);
    pBinder.BindList("_options", _options);
}

// Values and texts are paired by index, so both lists should have the same length. The start is
// clamped: index 5 of three values becomes 2. No value event is raised here.
void ScrollingSelector::InitValues(std::vector<int> pAllValues, int pStartingIndex,
                                   std::vector<std::string> pValuesText) {
    _values = std::move(pAllValues);
    _valuesText = std::move(pValuesText);
    const int count = static_cast<int>(_values.size());
    _currentIndex = count > 0 ? std::clamp(pStartingIndex, 0, count - 1) : 0;
    Refresh();
}

// Gives 0 when there are no values, which cannot be told from a real value of 0.
int ScrollingSelector::CurrentValue() const {
    return _currentIndex < static_cast<int>(_values.size()) ? _values[static_cast<size_t>(_currentIndex)] : 0;
}

std::vector<std::string> ScrollingSelector::SlotTexts() const {
    std::vector<std::string> texts;
    const int count = static_cast<int>(_valuesText.size());
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (count == 0) {
            texts.emplace_back();
            continue;
        }
        // The middle slot shows the current index and the others wrap round. In C++ the remainder
        // of a negative number is negative, so count is added and the remainder taken again: one
        // slot before index 0 of 12 gives -1, then 11. A list shorter than the slots repeats.
        int index = ((_currentIndex + slot - SLOT_COUNT / 2) % count + count) % count;
        texts.push_back(_valuesText[static_cast<size_t>(index)]);
    }
    return texts;
}

void ScrollingSelector::Refresh() {
    std::vector<std::string> texts = SlotTexts();
    for (size_t slot = 0; slot < _options.size() && slot < texts.size(); ++slot)
        if (Engine::Text* text = _options[slot].Get()) text->SetText(texts[slot]);
}

void ScrollingSelector::TickUp() {
    const int count = static_cast<int>(_values.size());
    if (count == 0) return;
    // Wraps from the last value to the first. A single value stays put but still raises the event.
    _currentIndex = (_currentIndex + 1) % count;
    Refresh();
    _valueChanged.Invoke(CurrentValue());
}

void ScrollingSelector::TickDown() {
    const int count = static_cast<int>(_values.size());
    if (count == 0) return;
    // Adding count first keeps the index from going negative: from 0 of 12 it becomes 11.
    _currentIndex = (_currentIndex - 1 + count) % count;
    Refresh();
    _valueChanged.Invoke(CurrentValue());
}

// ---- the strip ----

float ScrollingSelector::StripY() const {
    Engine::GameObject* strip = _scroll.Get();
    return strip ? strip->rect().anchoredPosition.y : 0;
}

void ScrollingSelector::SetStripY(float pY) {
    Engine::GameObject* strip = _scroll.Get();
    if (!strip || strip->rect().anchoredPosition.y == pY) return;
    strip->rect().anchoredPosition.y = pY;
    Engine::GameObject::MarkChanged();
}

// Leaves pY within half a step of the centre. At 1.6 steps it ticks twice, passing 0.6 and ending
// at -0.4. Taking a step off the offset as the texts shift by one slot keeps the picture
// continuous.
void ScrollingSelector::StepThrough(float& pY) {
    if (_values.empty()) return;
    while (pY > SCROLLING_SELECTOR_HALF_STEP) {
        TickUp();
        pY -= MOVEMENT_THRESHOLD;
    }
    while (pY < -SCROLLING_SELECTOR_HALF_STEP) {
        TickDown();
        pY += MOVEMENT_THRESHOLD;
    }
}

void ScrollingSelector::EndMovement() {
    _storedMovement = 0;
    SetStripY(0);
}

void ScrollingSelector::Update() {
    if (_isDragging) {
        // While dragging, the strip follows the pointer at once, with no speed limit.
        float y = StripY() + _storedMovement;
        StepThrough(y);
        _storedMovement = 0;
        SetStripY(y);
        return;
    }
    if (_storedMovement == 0) return;
    // After release the rest is spent at a limited speed: with a limit of 10 for the frame, 25
    // goes as 10, 10 and 5, and then the strip is centred.
    const float limit = MAX_MOVEMENT * Engine::Time::unscaledDeltaTime();
    const float step = std::clamp(_storedMovement, -limit, limit);
    float y = StripY() + step;
    StepThrough(y);
    _storedMovement -= step;
    SetStripY(y);
    if (ScrollingSelectorAboutZero(_storedMovement)) EndMovement();
}

// ---- pointer ----

void ScrollingSelector::OnPointerDown(Engine::PointerEventData&) {
    Focus();
}

void ScrollingSelector::OnBeginDrag(Engine::PointerEventData&) {
    Focus();
    // Grabbing the wheel stops a glide still under way; the strip stays where it is.
    _storedMovement = 0;
    _isDragging = true;
    _lastDelta = 0;
    _lastDeltaFrame = -1;
}

void ScrollingSelector::OnDrag(Engine::PointerEventData& pData) {
    _storedMovement += pData.delta.y * MOVEMENT_MODIFIER;
    // Several moves can arrive in one frame; the flick is the movement of the drag's last frame.
    const int64_t frame = Engine::Time::frameCount();
    // Two moves of 3 and 4 in one frame count as 7; a move of 2 in the next frame starts again at
    // 2.
    _lastDelta = frame == _lastDeltaFrame ? _lastDelta + pData.delta.y : pData.delta.y;
    _lastDeltaFrame = frame;
}

void ScrollingSelector::OnEndDrag(Engine::PointerEventData& pData) {
    _isDragging = false;
    // The release carries its own last move when it has one; otherwise the drag's last frame
    // counts only when it was this frame or the one before (a finger that rested is no flick).
    float last = pData.delta.y;
    if (last == 0 && _lastDeltaFrame >= Engine::Time::frameCount() - 1) last = _lastDelta;
    if (last > END_DRAG_THRESHOLD) _storedMovement += last * END_DRAG_MODIFIER;
    // Update does nothing once no movement is stored, so a strip released off centre has to be
    // centred here.
    if (ScrollingSelectorAboutZero(_storedMovement)) EndMovement();
}

void ScrollingSelector::OnScroll(Engine::PointerEventData& pData) {
    Focus();
    // A wheel turned away from the member moves the strip down: the earlier values come in.
    if (pData.scrollDelta.y > 0) TickDown();
    if (pData.scrollDelta.y < 0) TickUp();
}

// ---- keys ----

void ScrollingSelector::Focus() {
    ScrollingSelectorFocus() = Engine::Weak<ScrollingSelector>(this);
}

ScrollingSelector* ScrollingSelector::Focused() {
    return ScrollingSelectorFocus().Get();
}

void ScrollingSelector::OnEnable() {
    RemoveKeyListener();
    Engine::Weak<ScrollingSelector> self(this);
    _keyListener = Engine::EventSystem::Instance().AddKeyListener([self](const Engine::KeyEvent& pEvent) {
        ScrollingSelector* wheel = self.Get();
        // Every enabled selector listens, but only the focused one in an active hierarchy acts;
        // the others report the key as not handled.
        if (!wheel || Focused() != wheel || !wheel->gameObject()->activeInHierarchy()) return false;
        if (pEvent.key == Engine::Key::Up) {
            wheel->TickUp();
            return true;
        }
        if (pEvent.key == Engine::Key::Down) {
            wheel->TickDown();
            return true;
        }
        return false;
    });
}

// Drops any drag or glide, so the wheel is centred when enabled again. The focus is not cleared,
// so it may take the keys again then.
void ScrollingSelector::OnDisable() {
    RemoveKeyListener();
    _isDragging = false;
    EndMovement();
}

void ScrollingSelector::OnDestroy() {
    RemoveKeyListener();
    _valueChanged.RemoveAllListeners();
}

void ScrollingSelector::RemoveKeyListener() {
    if (_keyListener) Engine::EventSystem::Instance().RemoveKeyListener(_keyListener);
    _keyListener = 0;
}

}  // namespace Obrin::QELWorld
