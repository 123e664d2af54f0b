/*
 * Keeps one focus flag and a map of listeners, created on first use, and tells the listeners when
 * Set really changes the flag. Handles count up from 1, so listeners are called in order of
 * subscription.
 */
#include "engine/core/AppFocus.h"

#include <map>

namespace Engine {

namespace {
struct FocusState {
    std::map<int, AppFocus::Listener> listeners;
    int next = 1;
    bool focused = true;
};
FocusState& Focus() {
    static FocusState state;
    return state;
}
}  // namespace

int AppFocus::Subscribe(Listener pListener) {
    int handle = Focus().next++;
    Focus().listeners.emplace(handle, std::move(pListener));
    return handle;
}

void AppFocus::Unsubscribe(int pHandle) { Focus().listeners.erase(pHandle); }

void AppFocus::Set(bool pFocused) {
    if (Focus().focused == pFocused) return;
    Focus().focused = pFocused;
    // A listener may unsubscribe itself or others while it is told.
    auto listeners = Focus().listeners;
    // The copy is walked but the live map decides: a listener removed earlier in this round is
    // skipped, and one newly added waits for the next change.
    for (auto& [handle, listener] : listeners)
        if (Focus().listeners.count(handle)) listener(pFocused);
}

bool AppFocus::Focused() { return Focus().focused; }

}  // namespace Engine
