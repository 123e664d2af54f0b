/*
 * Turns the outcome of a check, or a reply from the service, into what one field displays. Derived
 * widgets supply the content check and the selected state, and their CheckInput reports through
 * SetError, which sets the colours, the error line, the suggestions and the error flag together.
 * RefreshLook then derives the frame's sprite from that flag and the selected state, and Update
 * repeats it each frame. Suggestion buttons belong to the latest SetError call: the next one
 * removes them, and a tap on one is passed on through the field's own event.
 */
#include "app/account/QelField.h"

#include "app/account/FieldRules.h"
#include "app/account/SuggestionTextButton.h"
#include "app/frame/RDebug.h"
#include "engine/layout/FieldBinder.h"
#include "engine/layout/Template.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UiProps.h"

namespace Obrin::QELWorld {

namespace {

// The suggestion button when the field names no template of its own: a light pill with the
// suggestion's text, as tall as its lines.
constexpr const char* QEL_FIELD_SUGGESTION_NODE = R"({
  "name": "Suggestion", "rect": {"size": [840, 96]},
  "components": [
    {"type": "Image", "sprite": "Common/field_suggestion", "imageType": "Sliced", "color": "#ffffff"},
    {"type": "Button"},
    {"type": "LayoutElement", "minHeight": 96, "preferredHeight": 96},
    {"type": "SuggestionTextButton", "fields": {"_button": ".", "_text": "Label"}}
  ],
  "children": [
    {"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-72, -16]},
     "components": [{"type": "Text", "fontSize": 38, "color": "#2f5fc4", "alignment": "Left", "wrap": true}]}
  ]
})";

}  // namespace

// Keys that are absent keep the current values. A bad field code or colour stops the reading, and
// the keys read before it stay applied.
bool QelField::Configure(const Engine::Props& pProps, std::string* pError) {
    if (pProps.Has("fieldCode")) {
        // A number is turned into text first, so 12 and "12" go through the same parser.
        std::string text = pProps.Child("fieldCode").IsNumber() ? std::to_string(pProps.Int("fieldCode"))
                                                                : pProps.String("fieldCode");
        auto code = FieldCodes::Parse(text);
        if (!code) {
            if (pError) *pError = "fieldCode: '" + text + "' names no field (Generic … NickName, or 10 … 33)";
            return false;
        }
        _fieldCode = *code;
    }
    _fieldErrorMsg = pProps.String("fieldErrorMsg", _fieldErrorMsg);
    if (!Engine::UiProps::ColorKey(pProps, "defaultColor", &_defaultColor, pError) ||
        !Engine::UiProps::ColorKey(pProps, "errorColor", &_errorColor, pError) ||
        !Engine::UiProps::ColorKey(pProps, "selectColor", &_selectColor, pError))
        return false;
    _normalSprite = pProps.String("normalSprite", _normalSprite);
    _selectedSprite = pProps.String("selectedSprite", _selectedSprite);
    _errorSprite = pProps.String("errorSprite", _errorSprite);
    _suggestionTemplate = pProps.String("suggestionTemplate", _suggestionTemplate);
    // The colour reported before the first SetError must follow a configured default, not the
    // built-in grey.
    _currentColor = _defaultColor;
    return true;
}

void QelField::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_icon", _icon);
    pBinder.Bind("_frame", _frame);
    pBinder.Bind("_title", _title);
    pBinder.Bind("_placeholderText", _placeholderText);
    pBinder.Bind("_errorText", _errorText);
    pBinder.Bind("_suggestionContainer", _suggestionContainer);
}

void QelField::Start() {
    // A field starts clear whatever was put on it before, so an error set earlier than this has to
    // be applied again.
    SetError(false, std::nullopt);
}

void QelField::Update() {
    // Selection is polled, as nothing here announces that the widget gained or lost it. An
    // unchanged look costs only a comparison.
    RefreshLook();
}

void QelField::OnDestroy() {
    ClearSuggestions();
    _suggestionSelected.RemoveAllListeners();
    _submitRequested.RemoveAllListeners();
}

bool QelField::IsError() {
    // This runs the check again and repaints the field, dropping its suggestions too; isError()
    // only reads the last result.
    CheckInput();
    return _isError;
}

bool QelField::PassesRules(const std::string& pText) const {
    // Looked up on each check, so a code changed with SetFieldCode counts from the next check on.
    auto rule = AccountConstants::RuleOf(_fieldCode);
    return Utilies::FieldMatchesMininumLength(rule, pText) && Utilies::FieldMatchesRegex(rule, pText);
}

std::string QelField::ErrorLine() const {
    Engine::Text* line = _errorText.Get();
    return line ? line->text() : std::string();
}

bool QelField::ErrorLineShown() const {
    Engine::Text* line = _errorText.Get();
    return line && line->gameObject()->activeSelf();
}

void QelField::SetError(bool pError, const std::optional<std::string>& pMessage,
                        const std::vector<std::string>& pEmailSuggestions,
                        const std::vector<AddressSuggestion>& pAddressSuggestions) {
    Paint(pError ? _errorColor : _defaultColor);
    // Suggestions never pile up: each call starts from none, even when it only clears the error.
    ClearSuggestions();

    // No message means the field's own text, while an empty string stays empty and hides the line
    // unless suggestions are appended below.
    std::string message = pMessage.value_or(_fieldErrorMsg);
    if (SuggestionsAsButtons()) {
        for (const std::string& email : pEmailSuggestions) AddSuggestion(email, email);
        for (const AddressSuggestion& address : pAddressSuggestions)
            if (address.Address) AddSuggestion(address, address.ToString());
    } else {
        // Each suggestion follows after a blank line: "Invalid Field" with suggestions A and B
        // becomes three paragraphs in the one error line.
        for (const std::string& email : pEmailSuggestions) message += "\n\n" + email;
        for (const AddressSuggestion& address : pAddressSuggestions)
            if (address.Address) message += "\n\n" + address.ToString();
    }
    if (Engine::Text* line = _errorText.Get()) {
        line->SetText(message);
        // The text is stored even when the field is clear, but the line takes up room only in
        // error.
        line->gameObject()->SetActive(pError && !message.empty());
    }

    _currentColor = pError ? _errorColor : _defaultColor;
    _isError = pError;
    // Must come after _isError is set, since the look is derived from it.
    RefreshLook();
    // The form reflows around the error line and the suggestions at once.
    if (Engine::GameObject* parent = gameObject() ? gameObject()->parent() : nullptr)
        Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
}

void QelField::Paint(Engine::Color pColor) {
    if (Engine::Text* title = _title.Get()) title->SetColor(pColor);
    if (Engine::Text* line = _errorText.Get()) line->SetColor(pColor);
}

void QelField::RefreshLook() {
    // Error wins over selected, so a field being edited keeps its error frame until the error is
    // cleared.
    Look look = _isError ? Look::Error : IsSelected() ? Look::Selected : Look::Normal;
    // _look starts as Normal, so without the _lookApplied flag the first normal sprite would be
    // taken as already set and never reach the frame.
    if (_lookApplied && look == _look) return;
    _look = look;
    _lookApplied = true;
    Engine::Image* frame = _frame.Get();
    if (!frame) return;
    const std::string& sprite = look == Look::Error      ? _errorSprite
                                : look == Look::Selected ? _selectedSprite
                                                         : _normalSprite;
    // An empty sprite name leaves the frame with the sprite of the previous look.
    if (!sprite.empty()) frame->SetSprite(sprite);
}

void QelField::ClearSuggestions() {
    for (auto& handle : _suggestions)
        if (SuggestionTextButton* button = handle.Get()) {
            // Cut off first, so a button waiting for its destruction can no longer report a
            // choice.
            button->SuggestionSelected().RemoveAllListeners();
            // Out of the layout now, gone at the end of the frame.
            button->gameObject()->SetActive(false);
            Engine::Destroy(button->gameObject());
        }
    _suggestions.clear();
}

void QelField::AddSuggestion(const SuggestionData& pData, const std::string& pText) {
    Engine::GameObject* self = gameObject();
    Engine::GameObject* container = _suggestionContainer.Get();
    Engine::GameObject* parent = container ? container : self->parent();
    std::string error;
    Engine::GameObject* node = nullptr;
    if (!_suggestionTemplate.empty()) {
        node = Engine::Template::Instantiate(_suggestionTemplate, parent, &error);
    } else {
        // Parsed once and shared by all fields that name no template.
        static const std::optional<Engine::Props> BUILT_IN = Engine::Props::Parse(QEL_FIELD_SUGGESTION_NODE);
        node = Engine::Template::InstantiateProps(*BUILT_IN, parent, "QelField suggestion", &error);
    }
    SuggestionTextButton* button = node ? node->GetComponent<SuggestionTextButton>() : nullptr;
    if (!button) {
        RDebug::LogError("suggestion button of " + self->name() + ": " +
                         (node ? "its template has no SuggestionTextButton" : error));
        // A node without the expected component would otherwise stay in the form as a dead entry.
        if (node) Engine::Destroy(node);
        return;
    }
    // For a field at sibling index 4 with two suggestions already added, the new one goes to 4 + 1
    // + 2 = 7, which keeps them in the order given. The count is right only because this one joins
    // the list at the end.
    if (!container) {
        // Right under the field and any suggestions already added.
        node->SetSiblingIndex(self->SiblingIndex() + 1 + static_cast<int>(_suggestions.size()));
    }
    button->SetData(pData, pText);
    // The button sits outside the field's own node, so it may outlive the field; the weak handle
    // turns a late tap into nothing.
    Engine::Weak<QelField> owner(this);
    button->SuggestionSelected().AddListener([owner](const SuggestionData& pChosen) {
        if (QelField* field = owner.Get()) field->_suggestionSelected.Invoke(pChosen);
    });
    _suggestions.emplace_back(button);
}

}  // namespace Obrin::QELWorld
