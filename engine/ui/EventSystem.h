#pragma once
// Routes input to the UI: pointer presses, releases, clicks, drags and wheel scrolls go to the
// topmost object under the pointer that catches hits (images and texts marked as raycast
// targets, inside their masks, under canvas groups that block raycasts) and from there up to the
// first object that handles the event; keys and typed text go to the selected object, and keys it leaves to the
// key listeners. Input is queued by Inject* (from the window, a script or a test) and routed
// in the frame's input phase by ProcessEvents.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/InputEvents.h"

namespace Engine {

class EventSystem {
public:
    // Returns true to consume the key (later listeners do not see it).
    using KeyListener = std::function<bool(const KeyEvent&)>;

    static EventSystem& Instance();

    void InjectPointer(const PointerEvent& pEvent);
    // A wheel turned by pSteps (y up: away from the user) with the pointer at pPosition; the
    // same as InjectPointer with a Scroll event.
    void InjectScroll(Vec2 pPosition, Vec2 pSteps);
    void InjectKey(const KeyEvent& pEvent);
    void InjectText(const std::string& pUtf8);
    // Routes every queued event, in order.
    void ProcessEvents();
    bool HasQueuedEvents() const { return !_queue.empty(); }

    // The topmost object under a target pixel that catches pointer hits; nullptr when none.
    GameObject* Raycast(Vec2 pPixel) const;
    // Active, interactable (canvas groups and its selectable), and the topmost hit at its centre
    // is the object or lies below it: a tap at its centre would reach it.
    bool IsReachable(const GameObject* pObject) const;

    GameObject* currentSelected() const;
    // Deselects the current object and selects pObject (nullptr: nothing).
    void SetSelected(GameObject* pObject);
    // The selected object takes typed text (an input field is being edited).
    bool WantsTextInput() const;

    // Listeners see the keys the selected object leaves, newest listener first.
    int AddKeyListener(KeyListener pListener);
    void RemoveKeyListener(int pId);

    // How far (canvas units) a pressed pointer moves before a drag begins.
    float dragThreshold() const { return _dragThreshold; }
    void SetDragThreshold(float pUnits) { _dragThreshold = pUnits; }
    Vec2 pointerPosition() const { return _data.position; }
    bool pointerPressed() const { return _pressed; }
    bool dragging() const { return _data.dragging; }

    // Forgets queued input, the selection, the pointer state and the listeners.
    void Reset();

private:
    struct Queued {
        enum class Kind { Pointer, Key, Text } kind;
        PointerEvent pointer;
        KeyEvent key;
        std::string text;
    };

    void HandlePointer(const PointerEvent& pEvent);
    void HandleDown(GameObject* pHit);
    void HandleUp(GameObject* pHit);
    void HandleMove();
    void HandleScroll(GameObject* pHit, Vec2 pSteps);
    void HandleKey(const KeyEvent& pEvent);
    void HandleText(const std::string& pText);
    void UpdateHover(GameObject* pHit);
    void DropInactiveSelection();

    std::vector<Queued> _queue;
    PointerEventData _data;
    bool _pressed = false;
    bool _eligibleForClick = false;
    Weak<GameObject> _selected;
    std::vector<Weak<GameObject>> _hovered;
    std::vector<std::pair<int, KeyListener>> _keyListeners;
    int _nextListenerId = 1;
    float _dragThreshold = 20;
};

}  // namespace Engine
