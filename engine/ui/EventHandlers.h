#pragma once
// What components implement to receive UI events. The event system finds the receiver by
// walking up from the object under the pointer (or the selected object, for keys and text)
// to the first active, enabled component that implements the interface.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Weak.h"
#include "engine/ui/InputEvents.h"

namespace Engine {

class GameObject;

struct PointerEventData {
    Vec2 position;             // target pixels (top-left origin)
    Vec2 canvasPosition;       // canvas units (bottom-left origin, y up)
    Vec2 pressPosition;        // target pixels where the press began
    Vec2 canvasPressPosition;  // canvas units where the press began
    Vec2 delta;                // canvas units moved since the previous pointer event (y up)
    Vec2 scrollDelta;          // wheel steps (y up)
    int button = 0;
    bool dragging = false;
    Weak<GameObject> pointerPress;  // the object that received the press
    Weak<GameObject> pointerDrag;   // the object that receives the drag
    Weak<GameObject> hit;           // the object under the pointer (topmost hit)
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& pData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& pData) = 0;
};
// Down and up over the same receiver, without a drag taking the press away in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& pData) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& pData) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& pData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& pData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& pData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& pData) = 0;
};
// A mouse wheel (or a two-finger swipe on a touchpad) turned over the object; scrollDelta holds
// the steps, y up for a wheel turned away from the user. Only the first handler up from the
// object under the pointer receives it, so an inner scroll view keeps the wheel from an outer one.
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& pData) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Keys go to the selected object first; return true to keep them from the key listeners.
class IKeyHandler {
public:
    virtual ~IKeyHandler() = default;
    virtual bool OnKey(const KeyEvent& pEvent) = 0;
};
class ITextInputHandler {
public:
    virtual ~ITextInputHandler() = default;
    virtual void OnTextInput(const std::string& pUtf8) = 0;
};
// Asked whether the selected object takes typed text (the on-screen keyboard is up).
class ITextInputReceiver {
public:
    virtual ~ITextInputReceiver() = default;
    virtual bool WantsTextInput() const = 0;
};

}  // namespace Engine
