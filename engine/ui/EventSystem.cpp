/*
 * Queues injected input and, once per ProcessEvents call, turns it into handler calls on game
 * objects. Pointer events run through HandlePointer, which refreshes the shared _data and raycasts
 * to find the hit object; the helpers below then search from that object upwards for a component
 * that implements the wanted interface. Press, drag, hover and selection carry over between events
 * as weak references, because a handler may destroy objects while an event is being routed. Keys
 * and text skip the raycast and start at the selected object.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTree.h"

namespace Engine {

namespace {

// The live, enabled components of an object that implement T (copied: handlers may add more).
template <class T>
std::vector<std::pair<Weak<Component>, T*>> HandlersOn(GameObject* pObject) {
    // Each interface pointer travels with a weak reference to its component, since a T* alone
    // cannot tell that an earlier handler in the same round destroyed it.
    std::vector<std::pair<Weak<Component>, T*>> out;
    if (!pObject || !pObject->activeInHierarchy()) return out;
    for (auto& component : pObject->components())
        if (component->isActiveAndEnabled())
            if (T* handler = dynamic_cast<T*>(component.get())) out.emplace_back(Weak<Component>(component.get()), handler);
    return out;
}

// Walks up to the nearest object with a usable handler. A disabled component does not count, so
// the search passes its object and goes on to the parent.
template <class T>
GameObject* HandlerObject(GameObject* pFrom) {
    for (GameObject* o = pFrom; o; o = o->parent())
        if (!HandlersOn<T>(o).empty()) return o;
    return nullptr;
}

// Runs pCall on every handler of T on pObject; false when there was none.
template <class T, class Call>
bool Execute(GameObject* pObject, Call pCall) {
    // The list is fixed before the first call: components added by a handler wait for the next
    // event, and those destroyed meanwhile are skipped by the alive test.
    auto handlers = HandlersOn<T>(pObject);
    for (auto& [alive, handler] : handlers)
        if (alive) pCall(*handler);
    return !handlers.empty();
}

// Runs pCall on the first object from pFrom upwards that handles T; returns that object.
template <class T, class Call>
GameObject* ExecuteUp(GameObject* pFrom, Call pCall) {
    GameObject* target = HandlerObject<T>(pFrom);
    if (target) Execute<T>(target, pCall);
    return target;
}

// An object counts as inside itself.
bool IsInside(const GameObject* pObject, const GameObject* pAncestor) {
    for (const GameObject* o = pObject; o; o = o->parent())
        if (o == pAncestor) return true;
    return false;
}

}  // namespace

EventSystem& EventSystem::Instance() {
    static EventSystem system;
    return system;
}

// Merges only with the last queued entry, so the order around presses stays intact: Move A, Move
// B, Down, Move C is queued as Move B, Down, Move C.
void EventSystem::InjectPointer(const PointerEvent& pEvent) {
    // Moves between other events only matter at their last position.
    if (pEvent.action == PointerAction::Move && !_queue.empty() && _queue.back().kind == Queued::Kind::Pointer &&
        _queue.back().pointer.action == PointerAction::Move) {
        _queue.back().pointer.position = pEvent.position;
        return;
    }
    _queue.push_back({Queued::Kind::Pointer, pEvent, {}, {}});
}

void EventSystem::InjectScroll(Vec2 pPosition, Vec2 pSteps) {
    PointerEvent event;
    event.action = PointerAction::Scroll;
    event.position = pPosition;
    event.scroll = pSteps;
    InjectPointer(event);
}

void EventSystem::InjectKey(const KeyEvent& pEvent) { _queue.push_back({Queued::Kind::Key, {}, pEvent, {}}); }

void EventSystem::InjectText(const std::string& pUtf8) {
    if (!pUtf8.empty()) _queue.push_back({Queued::Kind::Text, {}, {}, pUtf8});
}

// The queue is taken out before routing, so input that a handler injects lands in the fresh _queue
// and waits for the next call instead of extending this loop. The selection is checked before the
// first event and after each one, so that a key never goes to an object that the previous event
// deactivated.
void EventSystem::ProcessEvents() {
    DropInactiveSelection();
    auto queue = std::move(_queue);
    _queue.clear();
    for (const Queued& item : queue) {
        switch (item.kind) {
            case Queued::Kind::Pointer: HandlePointer(item.pointer); break;
            case Queued::Kind::Key: HandleKey(item.key); break;
            case Queued::Kind::Text: HandleText(item.text); break;
        }
        DropInactiveSelection();
    }
}

// Visits nodes in draw order and lets each later hit overwrite the earlier one, so the object
// drawn last wins. The walk therefore cannot stop at the first match.
GameObject* EventSystem::Raycast(Vec2 pPixel) const {
    GameObject* hit = nullptr;
    UiTree::Walk(UiTree::RootsInDrawOrder(), Screen::Mapping(), [&](const UiNodeState& pState) {
        if (!pState.blocksRaycasts) return true;
        for (auto& component : pState.object->components()) {
            auto* graphic = dynamic_cast<Graphic*>(component.get());
            if (!graphic || !graphic->enabled() || !graphic->raycastTarget()) continue;
            auto* image = dynamic_cast<Image*>(graphic);
            // An inverted image takes hits in the ring between the mask's rectangle and the clip
            // around the mask; other graphics take them inside their own clip.
            if (image && image->invertMask() && pState.masked) {
                // Drawn only outside the mask: the hole lets hits through.
                if (pState.maskRect.Contains(pPixel) || !pState.maskOuterClip.Contains(pPixel)) continue;
            } else if (!pState.clip.Contains(pPixel)) {
                continue;
            }
            if (pState.ContainsPixel(pPixel)) {
                hit = pState.object;
                // One matching graphic is enough for this object; the walk itself continues to the
                // objects drawn later.
                break;
            }
        }
        return true;
    });
    return hit;
}

// A hit on a child, such as a button's label, counts as reaching the object, while a hit on a
// parent or on something drawn over the centre does not.
bool EventSystem::IsReachable(const GameObject* pObject) const {
    if (!pObject || !pObject->activeInHierarchy() || !CanvasGroup::EffectiveInteractable(pObject)) return false;
    if (auto* selectable = pObject->GetComponent<Selectable>(); selectable && !selectable->IsInteractable()) return false;
    GameObject* hit = Raycast(UiTree::ScreenCenter(pObject));
    return hit && IsInside(hit, pObject);
}

GameObject* EventSystem::currentSelected() const { return _selected.Get(); }

// Selecting the current object again does nothing. _selected changes before the handlers run, so
// an OnDeselect that asks for the selection sees the new one, and one that selects something else
// is not overruled: the check below then skips OnSelect for pObject.
void EventSystem::SetSelected(GameObject* pObject) {
    GameObject* old = _selected.Get();
    if (old == pObject) return;
    _selected = Weak<GameObject>(pObject);
    if (old) Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    // A deselect handler may have selected something else meanwhile.
    if (pObject && _selected.Get() == pObject)
        Execute<ISelectHandler>(pObject, [](ISelectHandler& h) { h.OnSelect(); });
}

bool EventSystem::WantsTextInput() const {
    GameObject* selected = _selected.Get();
    if (!selected || !selected->activeInHierarchy()) return false;
    for (auto& [alive, receiver] : HandlersOn<ITextInputReceiver>(selected))
        if (receiver->WantsTextInput()) return true;
    return false;
}

// Ids only grow, and Reset leaves the counter alone, so an id kept from before a Reset cannot
// remove a listener added after it.
int EventSystem::AddKeyListener(KeyListener pListener) {
    int id = _nextListenerId++;
    _keyListeners.emplace_back(id, std::move(pListener));
    return id;
}

void EventSystem::RemoveKeyListener(int pId) {
    std::erase_if(_keyListeners, [&](auto& entry) { return entry.first == pId; });
}

// Clears the state directly, without calling deselect, exit or end-drag handlers.
void EventSystem::Reset() {
    _queue.clear();
    _data = {};
    _pressed = false;
    _eligibleForClick = false;
    _selected.Reset();
    _hovered.clear();
    _keyListeners.clear();
    _dragThreshold = 20;
}

// Covers two cases. A deactivated object goes through SetSelected, though HandlersOn finds no
// handlers on it, so such components must finish their own state when disabled. A destroyed object
// already reads as nullptr, which makes SetSelected return early; the Reset at the end clears that
// stale reference.
void EventSystem::DropInactiveSelection() {
    GameObject* selected = _selected.Get();
    if (_selected.WasSet() && (!selected || !selected->activeInHierarchy())) SetSelected(nullptr);
    if (!_selected.Get()) _selected.Reset();
}

// Position and delta are refreshed before the action is looked at, so they follow the pointer even
// for presses that are ignored below. A pointer going from canvas (10, 10) to (13, 14) gives a
// delta of (3, 4).
void EventSystem::HandlePointer(const PointerEvent& pEvent) {
    Vec2 previous = _data.canvasPosition;
    _data.position = pEvent.position;
    _data.canvasPosition = Screen::TargetToCanvas(pEvent.position);
    _data.delta = _data.canvasPosition - previous;
    _data.scrollDelta = {};
    switch (pEvent.action) {
        case PointerAction::Down:
            // Only the primary button presses, and a second Down before the Up is ignored; the Up
            // case mirrors this, so HandleDown and HandleUp alternate.
            if (pEvent.button != 0 || _pressed) return;
            _data.delta = {};
            HandleDown(Raycast(pEvent.position));
            break;
        case PointerAction::Up:
            if (pEvent.button != 0 || !_pressed) return;
            HandleUp(Raycast(pEvent.position));
            break;
        case PointerAction::Move:
            HandleMove();
            break;
        case PointerAction::Scroll: HandleScroll(Raycast(pEvent.position), pEvent.scroll); break;
    }
}

// The order matters: the press data is filled in before OnPointerDown reads it, and the old
// selection goes before the handler runs, or it would wipe out a selection that the handler makes.
void EventSystem::HandleDown(GameObject* pHit) {
    UpdateHover(pHit);
    _pressed = true;
    _eligibleForClick = true;
    _data.dragging = false;
    _data.button = 0;
    _data.hit = Weak<GameObject>(pHit);
    _data.pressPosition = _data.position;
    _data.canvasPressPosition = _data.canvasPosition;
    // A press elsewhere than the selected object takes the selection away (the pressed
    // selectable then selects itself).
    if (HandlerObject<ISelectHandler>(pHit) != currentSelected()) SetSelected(nullptr);
    GameObject* press = ExecuteUp<IPointerDownHandler>(pHit, [&](IPointerDownHandler& h) { h.OnPointerDown(_data); });
    // Without a down handler the nearest click handler takes the press, so an object that only
    // implements clicks can still be clicked.
    if (!press) press = HandlerObject<IPointerClickHandler>(pHit);
    _data.pointerPress = Weak<GameObject>(press);
    _data.pointerDrag = Weak<GameObject>(HandlerObject<IDragHandler>(pHit));
}

// Sends up, then click, then end of drag, all while the press state is still set, so handlers can
// read dragging and pointerPress. A click needs the object holding the press to be the nearest
// click handler above the release point too.
void EventSystem::HandleUp(GameObject* pHit) {
    _data.hit = Weak<GameObject>(pHit);
    GameObject* press = _data.pointerPress.Get();
    if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(_data); });
    if (press && _eligibleForClick && HandlerObject<IPointerClickHandler>(pHit) == press)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(_data); });
    if (_data.dragging)
        if (GameObject* drag = _data.pointerDrag.Get())
            Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(_data); });
    _pressed = false;
    _eligibleForClick = false;
    _data.dragging = false;
    _data.pointerPress.Reset();
    _data.pointerDrag.Reset();
    UpdateHover(pHit);
}

void EventSystem::HandleMove() {
    GameObject* drag = _data.pointerDrag.Get();
    if (_pressed && drag) {
        // The distance is measured from the press, not from the last move. With the threshold at
        // 20, an offset of (10, 10) is about 14.1 and stays a press, while (12, 16) is exactly 20
        // and starts the drag. The same move then also delivers the first OnDrag.
        if (!_data.dragging && (_data.canvasPosition - _data.canvasPressPosition).Length() >= _dragThreshold) {
            _data.dragging = true;
            Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(_data); });
            // A drag that another object receives takes the press away: no click follows.
            GameObject* press = _data.pointerPress.Get();
            // When one object holds both press and drag, it keeps the press and may still get a
            // click on release.
            if (press && press != drag) {
                Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(_data); });
                _eligibleForClick = false;
                _data.pointerPress.Reset();
            }
        }
        if (_data.dragging)
            if (GameObject* target = _data.pointerDrag.Get())
                Execute<IDragHandler>(target, [&](IDragHandler& h) { h.OnDrag(_data); });
    }
    UpdateHover(Raycast(_data.position));
}

void EventSystem::HandleScroll(GameObject* pHit, Vec2 pSteps) {
    // The wheel turns where the pointer is, whether or not a move reported it there first.
    UpdateHover(pHit);
    // A scroll without steps still updates the hover but reaches no scroll handler.
    if (pSteps.x == 0 && pSteps.y == 0) return;
    _data.hit = Weak<GameObject>(pHit);
    _data.scrollDelta = pSteps;
    ExecuteUp<IScrollHandler>(pHit, [&](IScrollHandler& h) { h.OnScroll(_data); });
    _data.scrollDelta = {};
}

// Hover covers the hit object and all its ancestors, and only the difference to the previous chain
// is reported. Going from child A to its sibling B under a panel sends exit to A and enter to B,
// and nothing to the panel. Exits run from the innermost object outwards, enters from the
// outermost inwards.
void EventSystem::UpdateHover(GameObject* pHit) {
    std::vector<Weak<GameObject>> chain;
    for (GameObject* o = pHit; o; o = o->parent()) chain.emplace_back(o);
    auto contains = [](const std::vector<Weak<GameObject>>& pList, GameObject* pObject) {
        return std::any_of(pList.begin(), pList.end(), [&](const Weak<GameObject>& w) { return w.Get() == pObject; });
    };
    auto old = std::move(_hovered);
    _hovered = chain;
    for (auto& weak : old)
        if (GameObject* o = weak.Get(); o && !contains(chain, o))
            Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(_data); });
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (GameObject* o = it->Get(); o && !contains(old, o))
            Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(_data); });
}

void EventSystem::HandleKey(const KeyEvent& pEvent) {
    if (GameObject* selected = _selected.Get()) {
        bool consumed = false;
        for (auto& [alive, handler] : HandlersOn<IKeyHandler>(selected))
            if (alive && !consumed) consumed = handler->OnKey(pEvent);
        if (consumed) return;
    }
    // Iterates over a copy, so a listener can add or remove listeners, itself included, while it
    // runs; the change counts from the next key.
    auto listeners = _keyListeners;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        if (it->second(pEvent)) return;
}

// Text has no fallback like the key listeners: with nothing selected it is dropped.
void EventSystem::HandleText(const std::string& pText) {
    if (GameObject* selected = _selected.Get())
        Execute<ITextInputHandler>(selected, [&](ITextInputHandler& h) { h.OnTextInput(pText); });
}

}  // namespace Engine
