#pragma once
// Makes its toggles exclusive: turning one on turns the others off. Unless switching off is
// allowed, the one that is on cannot be turned off by a click.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Props.h"

namespace Engine {

class Toggle;

class ToggleGroup : public Component {
public:
    bool allowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool pAllow) { _allowSwitchOff = pAllow; }
    bool AnyTogglesOn() const;
    Toggle* ActiveToggle() const;
    void SetAllTogglesOff();

    bool Configure(const Props& pProps, std::string* pError) override;

private:
    friend class Toggle;
    void Register(Toggle* pToggle);
    void Unregister(Toggle* pToggle);
    void NotifyToggleOn(Toggle* pToggle);

    std::vector<Weak<Toggle>> _toggles;
    bool _allowSwitchOff = false;
};

}  // namespace Engine
