#pragma once
// The account forms' text field: the engine's input field with the field's code, its check at
// the end of an edit, the error look cleared at the first keystroke, an optional clear button,
// suggestion buttons, and Enter as the page's submit. A password field masks every character
// with a bullet in the window, in screenshots and in what its text element holds.
#include "app/account/QelField.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace Obrin::QELWorld {

class QelInputField : public QelField {
public:
    static constexpr const char* PASSWORD_MASK = "\u2022";

    std::optional<std::string> Input() const override;
    // Sets the text and checks it.
    void ForceInput(const std::optional<std::string>& pInput) override;

    // Whether the member can edit the text (off also takes the field out of Tab's round).
    bool Interactable() const;
    void SetInteractable(bool pInteractable);

    Engine::InputField* inputField() const { return _inputField.Get(); }

    // "_inputField" (InputField), "_cancelButton" (Button), plus the field's parts.
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void CheckInput() override;
    bool IsSelected() const override;

private:
    Engine::Weak<Engine::InputField> _inputField;
    Engine::Weak<Engine::Button> _cancelButton;
    int _changedListener = 0;
    int _endEditListener = 0;
    int _submitListener = 0;
    int _cancelListener = 0;
};

}  // namespace Obrin::QELWorld
