/*
 * Wires an engine input field to the shared QelField behaviour: Awake hooks typing, end of edit,
 * Enter and the clear button, and OnDestroy unhooks them. Typing drops the error, while ending an
 * edit or forcing a text from code runs CheckInput. Both widgets are held weakly and may be
 * absent, so each use tests for them first.
 */
#include "app/account/QelInputField.h"

#include "app/account/KeyboardArea.h"
#include "engine/layout/FieldBinder.h"

namespace Obrin::QELWorld {

void QelInputField::DeclareFields(Engine::FieldBinder& pBinder) {
    QelField::DeclareFields(pBinder);
    pBinder.Bind("_inputField", _inputField);
    pBinder.Bind("_cancelButton", _cancelButton);
}

void QelInputField::Awake() {
    // Listeners hold the field weakly: the widgets are separate objects and may outlive it, and a
    // late event then finds null and does nothing.
    Engine::Weak<QelInputField> self(this);
    if (Engine::InputField* input = _inputField.Get()) {
        if (FieldCodes::IsPasswordCode(FieldCode())) {
            input->SetContentType(Engine::InputField::ContentType::Password);
            input->SetAsteriskChar(PASSWORD_MASK);
        }
        // A field is never red while the member types.
        _changedListener = input->onValueChanged().AddListener([self](const std::string&) {
            if (QelInputField* me = self.Get()) me->SetError(false, std::nullopt);
        });
        _endEditListener = input->onEndEdit().AddListener([self](const std::string&) {
            if (QelInputField* me = self.Get()) me->CheckInput();
        });
        _submitListener = input->onSubmit().AddListener([self](const std::string&) {
            if (QelInputField* me = self.Get()) me->SubmitRequested().Invoke();
        });
    }
    if (Engine::Button* cancel = _cancelButton.Get())
        _cancelListener = cancel->onClick().AddListener([self] {
            // The input widget is looked up at the time of the click, since it may have gone since
            // Awake.
            if (QelInputField* me = self.Get())
                if (Engine::InputField* input = me->_inputField.Get()) input->SetText("");
        });
}

void QelInputField::OnDestroy() {
    if (Engine::InputField* input = _inputField.Get()) {
        input->onValueChanged().RemoveListener(_changedListener);
        input->onEndEdit().RemoveListener(_endEditListener);
        input->onSubmit().RemoveListener(_submitListener);
    }
    if (Engine::Button* cancel = _cancelButton.Get()) cancel->onClick().RemoveListener(_cancelListener);
    QelField::OnDestroy();
}

// A missing widget reads as empty text, so this never returns nullopt and CheckInput then judges
// an empty string.
std::optional<std::string> QelInputField::Input() const {
    Engine::InputField* input = _inputField.Get();
    return input ? input->text() : std::string();
}

void QelInputField::ForceInput(const std::optional<std::string>& pInput) {
    if (Engine::InputField* input = _inputField.Get()) input->SetText(pInput.value_or(""));
    // The check comes after the text is set because a change event clears the error; in the other
    // order a failing text could end up unmarked.
    CheckInput();
}

bool QelInputField::Interactable() const {
    Engine::InputField* input = _inputField.Get();
    return input && input->interactable();
}

void QelInputField::SetInteractable(bool pInteractable) {
    if (Engine::InputField* input = _inputField.Get()) input->SetInteractable(pInteractable);
}

void QelInputField::CheckInput() {
    bool error = !PassesRules(Input().value_or(""));
    SetError(error, _fieldErrorMsg);
}

bool QelInputField::IsSelected() const {
    Engine::InputField* input = _inputField.Get();
    return input && input->isFocused();
}

void QelInputField::Update() {
    QelField::Update();
    // The desktop's stand-in keyboard shows while a field is edited.
    if (IsSelected()) KeyboardArea::EnsureBand();
}

}  // namespace Obrin::QELWorld
