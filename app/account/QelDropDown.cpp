/*
 * Keeps a field's error state in step with an option list. A change of the selected value runs
 * CheckInput through the listener added in Awake, and filling the list bypasses that listener. The
 * option at index 0 counts as no choice.
 */
#include "app/account/QelDropDown.h"

#include "engine/layout/FieldBinder.h"

namespace Obrin::QELWorld {

void QelDropDown::DeclareFields(Engine::FieldBinder& pBinder) {
    QelField::DeclareFields(pBinder);
    pBinder.Bind("_dropdown", _dropdown);
    pBinder.Bind("_cancelButton", _cancelButton);
}

void QelDropDown::Awake() {
    Engine::Weak<QelDropDown> self(this);
    if (Engine::Dropdown* dropdown = _dropdown.Get())
        _valueListener = dropdown->onValueChanged().AddListener([self](int) {
            if (QelDropDown* me = self.Get()) me->CheckInput();
        });
}

void QelDropDown::OnDestroy() {
    if (Engine::Dropdown* dropdown = _dropdown.Get())
        dropdown->onValueChanged().RemoveListener(_valueListener);
    QelField::OnDestroy();
}

std::optional<std::string> QelDropDown::Input() const {
    Engine::Dropdown* dropdown = _dropdown.Get();
    // The value is used as an index below, so an empty list must leave here.
    if (!dropdown || dropdown->options().empty()) return std::nullopt;
    return dropdown->options()[static_cast<size_t>(dropdown->value())].text;
}

void QelDropDown::ForceInput(const std::optional<std::string>& pInput) {
    Engine::Dropdown* dropdown = _dropdown.Get();
    if (!dropdown || !pInput) return;
    const auto& options = dropdown->options();
    // Counts down so the last duplicate wins: with "State", "A", "A", the text "A" selects index
    // 2.
    for (size_t i = options.size(); i-- > 0;)
        if (options[i].text == *pInput) {
            dropdown->SetValue(static_cast<int>(i));
            return;
        }
}

void QelDropDown::SetDropdownElements(const std::vector<std::string>& pElements) {
    Engine::Dropdown* dropdown = _dropdown.Get();
    if (!dropdown) return;
    dropdown->ClearOptions();
    dropdown->AddOptions(pElements);
    // Back to the placeholder without notifying, because the listener would put a fresh list in
    // error at once.
    dropdown->SetValueWithoutNotify(0);
    dropdown->RefreshShownValue();
}

void QelDropDown::CheckInput() {
    Engine::Dropdown* dropdown = _dropdown.Get();
    // Index 0 is an error even when its text would pass the rules.
    bool placeholder = !dropdown || dropdown->value() == 0;
    bool error = placeholder || !PassesRules(Input().value_or(""));
    SetError(error, _fieldErrorMsg);
}

bool QelDropDown::IsSelected() const {
    Engine::Dropdown* dropdown = _dropdown.Get();
    return dropdown && dropdown->IsExpanded();
}

}  // namespace Obrin::QELWorld
