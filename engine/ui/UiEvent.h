#pragma once
// A list of listeners for one UI event (a button's click, a field's end of edit). Listeners
// added or removed while the event runs take effect from its next run.
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener pListener) {
        int id = _nextId++;
        _listeners.emplace_back(id, std::move(pListener));
        return id;
    }
    void RemoveListener(int pId) {
        for (auto it = _listeners.begin(); it != _listeners.end(); ++it)
            if (it->first == pId) {
                _listeners.erase(it);
                return;
            }
    }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t ListenerCount() const { return _listeners.size(); }

    void Invoke(Args... pArgs) const {
        auto listeners = _listeners;  // a listener may change the list
        for (auto& entry : listeners) entry.second(pArgs...);
    }

private:
    std::vector<std::pair<int, Listener>> _listeners;
    int _nextId = 1;
};

}  // namespace Engine
