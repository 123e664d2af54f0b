#pragma once
// SDL input as engine events: the mapping the window backend uses for every event it polls.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/ui/InputEvents.h"

union SDL_Event;

namespace Engine {

class EventSystem;

// The engine key of an SDL key code (SDL_Keycode); Key::Other for keys the UI does not use.
Key KeyFromSdlKeycode(int32_t pKeycode);

// Hands one SDL event to the event system. pPixelsPerPoint converts window coordinates into
// target pixels (above 1 on high-DPI screens). A mouse wheel becomes a scroll at the pointer's
// position in steps, y up for a turn away from the user. Returns false for events it does not map.
bool TranslateSdlEvent(const SDL_Event& pEvent, Vec2 pPixelsPerPoint, EventSystem& pEvents);

}  // namespace Engine
