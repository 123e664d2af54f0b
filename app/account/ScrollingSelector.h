#pragma once
// One wheel of the date picker: a strip of five text slots (two above the centred value, two
// below) that the member drags up or down. The strip follows the finger at a fraction of its
// movement; each time it passes half a step the wheel turns by one value (wrapping around the
// list) and the strip jumps back by a step. An upward flick at the end of a drag keeps it
// turning for a while; when the movement is spent the strip springs back to its rest position.
// The arrow keys turn the wheel the member last touched, the mouse wheel the one under it.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace Obrin::QELWorld {

class ScrollingSelector : public Engine::Component,
                          public Engine::IPointerDownHandler,
                          public Engine::IBeginDragHandler,
                          public Engine::IDragHandler,
                          public Engine::IEndDragHandler,
                          public Engine::IScrollHandler {
public:
    // Canvas units per second the strip moves at most while a flick runs out.
    static constexpr float MAX_MOVEMENT = 2000;
    // One step of the wheel: the distance between two slots.
    static constexpr float MOVEMENT_THRESHOLD = 70;
    static constexpr float MOVEMENT_MODIFIER = 0.4f;
    static constexpr float END_DRAG_MODIFIER = 4;
    // The last vertical move of a drag above this (canvas units, upwards) is a flick.
    static constexpr float END_DRAG_THRESHOLD = 50;
    static constexpr int SLOT_COUNT = 5;

    // Raised with the newly centred value.
    Engine::UiEvent<int>& ValueChanged() { return _valueChanged; }

    // Values and their texts pair by position; the index is kept inside the list.
    void InitValues(std::vector<int> pAllValues, int pStartingIndex, std::vector<std::string> pValuesText);
    // The next value (index + 1, wrapping), then ValueChanged.
    void TickUp();
    // The previous value (index - 1, wrapping), then ValueChanged.
    void TickDown();

    // The wheel the arrow keys turn.
    void Focus();
    static ScrollingSelector* Focused();

    int CurrentIndex() const { return _currentIndex; }
    // The centred value; 0 without values.
    int CurrentValue() const;
    // The texts the five slots show, top to bottom.
    std::vector<std::string> SlotTexts() const;
    float StripY() const;
    float StoredMovement() const { return _storedMovement; }
    bool IsDragging() const { return _isDragging; }

    void OnPointerDown(Engine::PointerEventData& pData) override;
    void OnBeginDrag(Engine::PointerEventData& pData) override;
    void OnDrag(Engine::PointerEventData& pData) override;
    void OnEndDrag(Engine::PointerEventData& pData) override;
    void OnScroll(Engine::PointerEventData& pData) override;

    // "_scroll" (the strip that moves; at rest at local y 0), "_options" (the five slot texts,
    // top to bottom).
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Refresh();
    void SetStripY(float pY);
    // Turns the wheel while pY lies past half a step, moving pY back a step each time.
    void StepThrough(float& pY);
    // The movement is over: nothing stored, the strip back at rest.
    void EndMovement();
    void RemoveKeyListener();

    Engine::Weak<Engine::GameObject> _scroll;
    std::vector<Engine::Weak<Engine::Text>> _options;
    std::vector<int> _values;
    std::vector<std::string> _valuesText;
    int _currentIndex = 0;
    bool _isDragging = false;
    float _storedMovement = 0;
    // The vertical movement of the latest frame that moved the drag, and that frame.
    float _lastDelta = 0;
    int64_t _lastDeltaFrame = -1;
    int _keyListener = 0;
    Engine::UiEvent<int> _valueChanged;
};

}  // namespace Obrin::QELWorld
