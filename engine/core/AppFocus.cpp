#include "engine/core/AppFocus.h"

#include <map>

namespace Engine {

namespace {
struct FocusState {
    std::map<int, AppFocus::Listener> listeners;
    int next = 1;
    bool focused = true;
};
FocusState& State() {
    static FocusState state;
    return state;
}
}  // namespace

int AppFocus::Subscribe(Listener pListener) {
    int handle = State().next++;
    State().listeners.emplace(handle, std::move(pListener));
    return handle;
}

void AppFocus::Unsubscribe(int pHandle) { State().listeners.erase(pHandle); }

void AppFocus::Set(bool pFocused) {
    if (State().focused == pFocused) return;
    State().focused = pFocused;
    // A listener may unsubscribe itself or others while it is told.
    auto listeners = State().listeners;
    for (auto& [handle, listener] : listeners)
        if (State().listeners.count(handle)) listener(pFocused);
}

bool AppFocus::Focused() { return State().focused; }

}  // namespace Engine
