/*
 * Shows a value in an inner input field and turns taps on the button into the Tapped event. Any
 * change of the inner text clears the error, while ForceInput and IsError run the rule check and
 * paint its result. Both listeners hold the widget weakly, so a late event finds nothing to act
 * on.
 */
#include "app/account/QelButton.h"

#include "engine/layout/FieldBinder.h"

namespace Obrin::QELWorld {

void QelButton::DeclareFields(Engine::FieldBinder& pBinder) {
    QelField::DeclareFields(pBinder);
    pBinder.Bind("_inputField", _inputField);
    pBinder.Bind("_button", _button);
}

void QelButton::Awake() {
    Engine::Weak<QelButton> self(this);
    if (Engine::Button* button = _button.Get())
        _clickListener = button->onClick().AddListener([self] {
            if (QelButton* me = self.Get()) me->_tapped.Invoke();
        });
    if (Engine::InputField* input = _inputField.Get())
        _changedListener = input->onValueChanged().AddListener([self](const std::string&) {
            if (QelButton* me = self.Get()) me->SetError(false, std::nullopt);
        });
}

void QelButton::OnDestroy() {
    if (Engine::Button* button = _button.Get()) button->onClick().RemoveListener(_clickListener);
    if (Engine::InputField* input = _inputField.Get())
        input->onValueChanged().RemoveListener(_changedListener);
    _tapped.RemoveAllListeners();
    QelField::OnDestroy();
}

std::optional<std::string> QelButton::Input() const {
    Engine::InputField* input = _inputField.Get();
    if (!input) return std::nullopt;
    return input->text();
}

void QelButton::ForceInput(const std::optional<std::string>& pInput) {
    if (!pInput || pInput->empty()) return;
    if (Engine::InputField* input = _inputField.Get()) input->SetText(*pInput);
    // Runs after the text is set: the change listener clears the error, and the check must have
    // the last word.
    CheckInput();
}

void QelButton::CheckInput() {
    // Without an inner input field the rule is tested on an empty text.
    bool error = !PassesRules(Input().value_or(""));
    SetError(error, _fieldErrorMsg);
}

}  // namespace Obrin::QELWorld
