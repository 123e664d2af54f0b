#pragma once
// The option list field (title, state): the engine's drop-down with the field's code. Its first
// option is the placeholder ("Title", "State"), so a list left on it is in error; choosing an
// option checks the field.
#include "app/account/QelField.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"

namespace Obrin::QELWorld {

class QelDropDown : public QelField {
public:
    // The selected option's text; nullopt without an option list or options.
    std::optional<std::string> Input() const override;
    // Selects the option with this text, the last one when several match; no match, no change.
    void ForceInput(const std::optional<std::string>& pInput) override;
    // Replaces every option.
    void SetDropdownElements(const std::vector<std::string>& pElements);

    Engine::Dropdown* dropdown() const { return _dropdown.Get(); }

    // "_dropdown" (Dropdown), "_cancelButton" (Button: does nothing), plus the field's parts.
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void CheckInput() override;
    bool IsSelected() const override;

private:
    Engine::Weak<Engine::Dropdown> _dropdown;
    Engine::Weak<Engine::Button> _cancelButton;
    int _valueListener = 0;
};

}  // namespace Obrin::QELWorld
