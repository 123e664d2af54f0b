#pragma once
// Whether the app has the player's attention: the window gaining or losing focus on the desktop
// (a phone's app coming back to the front). Listeners hear each change, on the main loop.
#include <functional>

namespace Engine {

class AppFocus {
public:
    using Listener = std::function<void(bool pFocused)>;

    // A handle for Unsubscribe; never 0.
    static int Subscribe(Listener pListener);
    static void Unsubscribe(int pHandle);
    // Told by the window (or a script); a repeat of the current state is not passed on.
    static void Set(bool pFocused);
    static bool Focused();
};

}  // namespace Engine
