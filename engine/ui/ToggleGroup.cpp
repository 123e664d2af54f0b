/*
 * Keeps weak references to its toggles and turns the others off when one reports that it is on.
 * Toggles register and report themselves; the group answers through their Set, which runs their
 * events.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace Engine {

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
    for (auto& weak : _toggles)
        if (Toggle* t = weak.Get(); t && t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
    bool allow = _allowSwitchOff;
    _allowSwitchOff = true;
    // Looping over a copy lets listeners register or unregister toggles without breaking the
    // iteration.
    auto toggles = _toggles;
    for (auto& weak : toggles)
        if (Toggle* t = weak.Get()) t->SetIsOn(false);
    _allowSwitchOff = allow;
}

bool ToggleGroup::Configure(const Props& pProps, std::string*) {
    _allowSwitchOff = pProps.Bool("allowSwitchOff", _allowSwitchOff);
    return true;
}

void ToggleGroup::Register(Toggle* pToggle) {
    // Dead entries are dropped here, and a toggle already listed is not added twice.
    std::erase_if(_toggles, [](const Weak<Toggle>& w) { return !w; });
    for (auto& weak : _toggles)
        if (weak.Get() == pToggle) return;
    _toggles.emplace_back(pToggle);
}

void ToggleGroup::Unregister(Toggle* pToggle) {
    std::erase_if(_toggles, [&](const Weak<Toggle>& w) { return !w || w.Get() == pToggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* pToggle) {
    auto toggles = _toggles;
    // Turning a toggle off does not notify the group, so this cannot recurse by itself.
    for (auto& weak : toggles)
        if (Toggle* t = weak.Get(); t && t != pToggle && t->isOn()) t->Set(false, true);
}

}  // namespace Engine
