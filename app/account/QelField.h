#pragma once
// The parts and looks every account field widget has: an icon, a frame, a title, a placeholder
// and an error line; the frame shows the normal, selected (being edited) or error sprite, and
// the title and the error line take the state colour (grey when clear, red in error). The
// service's suggestions appear as tappable buttons under the field (in _suggestionContainer,
// or right after the field among its siblings), made from the suggestion template.
#include <optional>
#include <string>
#include <vector>

#include "app/account/IQelField.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {

class SuggestionTextButton;

class QelField : public Engine::Component, public IQelField {
public:
    enum class Look { Normal, Selected, Error };

    Engine::UiEvent<const SuggestionData&>& SuggestionSelected() override { return _suggestionSelected; }
    bool IsError() override;
    FieldCodes::FieldCode FieldCode() const override { return _fieldCode; }
    void SetError(bool pError, const std::optional<std::string>& pMessage,
                  const std::vector<std::string>& pEmailSuggestions = {},
                  const std::vector<AddressSuggestion>& pAddressSuggestions = {}) override;
    Engine::UiEvent<>& SubmitRequested() override { return _submitRequested; }

    void SetFieldCode(FieldCodes::FieldCode pCode) { _fieldCode = pCode; }
    bool isError() const { return _isError; }
    Look CurrentLook() const { return _look; }
    Engine::Color currentColor() const { return _currentColor; }
    // The error line's text as set (shown only in error and when not empty).
    std::string ErrorLine() const;
    bool ErrorLineShown() const;
    const std::vector<Engine::Weak<SuggestionTextButton>>& Suggestions() const { return _suggestions; }
    Engine::Text* errorText() const { return _errorText.Get(); }
    Engine::Image* frame() const { return _frame.Get(); }

    // "fieldCode" (name or number), "fieldErrorMsg" ("Invalid Field"), "defaultColor",
    // "errorColor", "selectColor", "normalSprite", "selectedSprite", "errorSprite" (frame sprites
    // of the looks; the Common atlas's field_ art by default), "suggestionTemplate" (a template
    // path; a built-in button without one).
    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    // "_icon", "_frame" (Image), "_title", "_placeholderText", "_errorText" (Texts),
    // "_suggestionContainer".
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Applies the rule of the field's code to its current content and paints the result.
    virtual void CheckInput() = 0;
    // Whether the member is working in the widget now (typing, or its list is open).
    virtual bool IsSelected() const = 0;
    // The date field shows suggestions in its error line instead of as buttons.
    virtual bool SuggestionsAsButtons() const { return true; }
    // The rule of the field's code on pText (length first, the pattern only when it passes).
    bool PassesRules(const std::string& pText) const;
    void RefreshLook();

    std::string _fieldErrorMsg = "Invalid Field";

private:
    void ClearSuggestions();
    void AddSuggestion(const SuggestionData& pData, const std::string& pText);
    void Paint(Engine::Color pColor);

    Engine::Weak<Engine::GameObject> _icon;
    Engine::Weak<Engine::Image> _frame;
    Engine::Weak<Engine::Text> _title;
    Engine::Weak<Engine::Text> _placeholderText;
    Engine::Weak<Engine::Text> _errorText;
    Engine::Weak<Engine::GameObject> _suggestionContainer;
    Engine::Color _defaultColor{0.5f, 0.5f, 0.5f, 1};
    Engine::Color _errorColor{1, 0, 0, 1};
    Engine::Color _selectColor{0, 0, 1, 1};  // kept for templates; the selected look is the frame's sprite
    std::string _normalSprite = "Common/field_normal";
    std::string _selectedSprite = "Common/field_selected";
    std::string _errorSprite = "Common/field_error";
    std::string _suggestionTemplate;
    FieldCodes::FieldCode _fieldCode = FieldCodes::FieldCode::Generic;
    std::vector<Engine::Weak<SuggestionTextButton>> _suggestions;
    Engine::Color _currentColor{0.5f, 0.5f, 0.5f, 1};
    bool _isError = false;
    Look _look = Look::Normal;
    bool _lookApplied = false;
    Engine::UiEvent<const SuggestionData&> _suggestionSelected;
    Engine::UiEvent<> _submitRequested;
};

}  // namespace Obrin::QELWorld
