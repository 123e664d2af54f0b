#pragma once
// The date field: a value shown on a tappable field (the page opens the date picker on a tap).
// Its text sits in an inner read-only input field; it checks that text like a text field, and
// shows the service's suggestions in its error line rather than as buttons.
#include "app/account/QelField.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace Obrin::QELWorld {

class QelButton : public QelField {
public:
    // The inner text; nullopt without an inner input field.
    std::optional<std::string> Input() const override;
    // An empty or absent text leaves the value as it is.
    void ForceInput(const std::optional<std::string>& pInput) override;
    // Raised when the member taps the field.
    Engine::UiEvent<>& Tapped() { return _tapped; }

    // "_inputField" (InputField), "_button" (Button), plus the field's parts.
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void CheckInput() override;
    bool IsSelected() const override { return false; }
    bool SuggestionsAsButtons() const override { return false; }

private:
    Engine::Weak<Engine::InputField> _inputField;
    Engine::Weak<Engine::Button> _button;
    int _clickListener = 0;
    int _changedListener = 0;
    Engine::UiEvent<> _tapped;
};

}  // namespace Obrin::QELWorld
