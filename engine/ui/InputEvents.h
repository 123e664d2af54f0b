#pragma once
// Input as the engine sees it, whatever produced it (the SDL window, a script, a test).
// Pointer positions are target pixels: origin at the top-left corner, y down.
#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace Engine {

enum class PointerAction { Down, Up, Move, Scroll };

struct PointerEvent {
    PointerAction action = PointerAction::Move;
    Vec2 position;
    int button = 0;  // 0 primary
    Vec2 scroll;     // wheel steps for Scroll (y up)
};

enum class Key { None, Escape, Enter, Tab, Backspace, Delete, Left, Right, Up, Down, Home, End, Space, Other };

struct KeyEvent {
    Key key = Key::None;
    bool shift = false;
    bool ctrl = false;
    bool repeat = false;
};

// "Escape", "Enter" (also "Return"), "Tab", "Backspace", "Delete", "Left", "Right", "Up",
// "Down", "Home", "End", "Space"; case does not matter.
std::optional<Key> ParseKeyName(const std::string& pName);
const char* KeyName(Key pKey);

}  // namespace Engine
