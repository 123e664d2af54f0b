/*
 * Edits a line of text while the field is focused. Focus follows the event system's selection:
 * OnSelect begins an edit, OnDeselect ends it through EndEdit. Keys arrive in OnKey for moving and
 * erasing, characters in OnTextInput, and typed or assigned text is filtered one character at a
 * time by AcceptsChar. _caret is a byte offset into the UTF-8 _text and has to stay on a character
 * boundary. After a change, UpdateDisplay refreshes the label, placeholder and caret before
 * listeners are told.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiProps.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Utf8.h"

namespace Engine {

namespace {

bool IsDigit(char32_t pChar) { return pChar >= '0' && pChar <= '9'; }
bool IsAsciiLetter(char32_t pChar) { return (pChar >= 'a' && pChar <= 'z') || (pChar >= 'A' && pChar <= 'Z'); }

// The nearest canvas group above the object bounds the fields that Tab cycles through.
const GameObject* TabScope(const GameObject* pObject) {
    // Starts at the parent, so a canvas group on the field itself does not bound its own Tab
    // cycle.
    const GameObject* o = pObject->parent();
    for (; o; o = o->parent())
        if (o->GetComponent<CanvasGroup>()) return o;
    return nullptr;
}

bool IsInside(const GameObject* pObject, const GameObject* pAncestor) {
    // No scope means no bound: each field counts as inside.
    if (!pAncestor) return true;
    for (const GameObject* o = pObject; o; o = o->parent())
        if (o == pAncestor) return true;
    return false;
}

}  // namespace

// Judges one character against the text as it is before the insertion, with pPos as a byte offset.
bool InputField::AcceptsChar(ContentType pType, const std::string& pText, size_t pPos, char32_t pChar) {
    char32_t c = pChar;
    // Control characters are refused for every type, including tab and line breaks.
    if (c < 0x20 || c == 0x7F) return false;
    // Single bytes are enough here: they are only compared with '.', and bytes of multi-byte UTF-8
    // characters are never in the ASCII range.
    char prev = pPos > 0 ? pText[pPos - 1] : '\0';
    char next = pPos < pText.size() ? pText[pPos] : '\0';
    switch (pType) {
        case ContentType::Standard:
        case ContentType::Password: return true;
        case ContentType::Pin: return IsDigit(c);
        case ContentType::Alphanumeric: return IsDigit(c) || IsAsciiLetter(c);
        case ContentType::IntegerNumber:
            // Keeps the minus sign first: with the caret at 0 in "-5", a digit is refused.
            if (IsDigit(c)) return !(pPos == 0 && !pText.empty() && pText[0] == '-');
            return c == '-' && pPos == 0 && pText.find('-') == std::string::npos;
        case ContentType::DecimalNumber:
            if (IsDigit(c)) return !(pPos == 0 && !pText.empty() && pText[0] == '-');
            if (c == '-') return pPos == 0 && pText.find('-') == std::string::npos;
            return c == '.' && pText.find('.') == std::string::npos;
        case ContentType::EmailAddress: {
            if (IsDigit(c) || IsAsciiLetter(c)) return true;
            if (c == '@') return pText.find('@') == std::string::npos;
            if (c == '.') return prev != '.' && next != '.';
            static const std::string SPECIALS = "!#$%&'*+-/=?^_`{|}~";
            // The range test must come before the narrowing cast; otherwise U+0121 would be cut to
            // 0x21 and pass as '!'.
            return c < 0x80 && SPECIALS.find(static_cast<char>(c)) != std::string::npos;
        }
    }
    return false;
}

// Builds the result from the start, so each character is checked against what was already
// accepted. Refused characters do not use up the limit: a Pin with limit 3 turns "1a23" into
// "123".
std::string InputField::Filter(const std::string& pText) const {
    std::string out;
    size_t pos = 0;
    size_t count = 0;
    while (pos < pText.size()) {
        char32_t c = Utf8::Decode(pText, pos);
        if (_characterLimit > 0 && count >= static_cast<size_t>(_characterLimit)) break;
        if (!AcceptsChar(_contentType, out, out.size(), c)) continue;
        Utf8::Append(out, c);
        ++count;
    }
    return out;
}

void InputField::SetText(std::string pText) { Assign(std::move(pText), true); }
void InputField::SetTextWithoutNotify(std::string pText) { Assign(std::move(pText), false); }

// Compares after filtering, so text that filters down to the current one leaves the caret alone
// and raises no event. Otherwise the caret goes to the end.
void InputField::Assign(std::string pText, bool pNotify) {
    std::string filtered = Filter(pText);
    if (filtered == _text) return;
    _text = std::move(filtered);
    _caret = _text.size();
    UpdateDisplay();
    if (pNotify) _onValueChanged.Invoke(_text);
}

// The current text is not filtered again; the new type applies to later input and to the masking.
void InputField::SetContentType(ContentType pType) {
    _contentType = pType;
    UpdateDisplay();
}

void InputField::SetCaretPosition(size_t pByteOffset) {
    // Clamps to the text, then steps back over UTF-8 continuation bytes (binary 10xxxxxx). In a
    // text that starts with a two-byte character, offset 1 becomes 0.
    size_t pos = std::min(pByteOffset, _text.size());
    while (pos > 0 && pos < _text.size() && (static_cast<unsigned char>(_text[pos]) & 0xC0) == 0x80) --pos;
    _caret = pos;
    _blinkStart = Time::unscaledTime();
    UpdateCaret();
}

// One mask per code point, not per byte: a two-byte letter followed by a digit shows two masks.
std::string InputField::DisplayText() const {
    if (_contentType != ContentType::Password) return _text;
    std::string masked;
    for (size_t i = 0, n = Utf8::CodePointCount(_text); i < n; ++i) masked += _asterisk;
    return masked;
}

void InputField::SetAsteriskChar(std::string pMask) {
    _asterisk = pMask.empty() ? "*" : std::move(pMask);
    UpdateDisplay();
}

void InputField::ActivateInputField() { Select(); }

// A selected field is deselected, which leads back to EndEdit through OnDeselect; the second
// branch covers a field that is focused without being selected.
void InputField::DeactivateInputField() {
    if (EventSystem::Instance().currentSelected() == gameObject()) EventSystem::Instance().SetSelected(nullptr);
    else if (_focused) EndEdit();
}

void InputField::OnSelect() {
    if (!IsInteractable() || _focused) return;
    _focused = true;
    _caret = _text.size();
    _blinkStart = Time::unscaledTime();
    UpdateDisplay();
}

void InputField::OnDeselect() {
    if (_focused) EndEdit();
}

// The focus is cleared before the event, so a listener that deselects or deactivates the field
// again does not end the edit twice.
void InputField::EndEdit() {
    _focused = false;
    UpdateCaret();
    _onEndEdit.Invoke(_text);
}

InputField* InputField::Neighbour(bool pBackwards) const {
    const GameObject* scope = _tabScope ? _tabScope.Get() : TabScope(gameObject());
    std::vector<InputField*> fields;
    UiTree::Walk(UiTree::RootsInDrawOrder(), Screen::Mapping(), [&](const UiNodeState& pState) {
        // The field itself is listed whatever its state or scope, because its index is needed to
        // find the neighbour.
        if (auto* field = pState.object->GetComponent<InputField>())
            if (field == this || (field->isActiveAndEnabled() && field->IsInteractable() && IsInside(pState.object, scope)))
                fields.push_back(field);
        return true;
    });
    if (fields.size() < 2) return nullptr;
    // Wraps around at both ends: with three fields, going backwards from index 0 gives (0 + 2) % 3
    // = 2.
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == this) return fields[(i + (pBackwards ? fields.size() - 1 : 1)) % fields.size()];
    return nullptr;
}

// Returns true for keys the field uses up. False lets the event system pass the key on to its
// listeners.
bool InputField::OnKey(const KeyEvent& pEvent) {
    if (!_focused) return false;
    EventSystem& events = EventSystem::Instance();
    switch (pEvent.key) {
        case Key::Enter: {
            // Deselecting runs the end-edit listeners, which may destroy the field, so it is
            // tested before the submit event. End of edit is thus reported before submit.
            Weak<InputField> self(this);
            events.SetSelected(nullptr);
            if (self) _onSubmit.Invoke(_text);
            return true;
        }
        case Key::Escape:
            events.SetSelected(nullptr);
            // Escape ends the edit but is not consumed, so a key listener can still react to it.
            return false;
        case Key::Tab: {
            InputField* next = Neighbour(pEvent.shift);
            // Without another field to go to, Tab just ends the edit.
            events.SetSelected(next ? next->gameObject() : nullptr);
            return true;
        }
        case Key::Left: SetCaretPosition(Utf8::PreviousBoundary(_text, _caret)); return true;
        case Key::Right: SetCaretPosition(Utf8::NextBoundary(_text, _caret)); return true;
        case Key::Home: SetCaretPosition(0); return true;
        case Key::End: SetCaretPosition(_text.size()); return true;
        case Key::Backspace:
        case Key::Delete: {
            if (_readOnly) return true;
            size_t from = pEvent.key == Key::Backspace ? Utf8::PreviousBoundary(_text, _caret) : _caret;
            size_t to = pEvent.key == Key::Backspace ? _caret : Utf8::NextBoundary(_text, _caret);
            // At the start for Backspace, or the end for Delete, there is nothing to erase: the
            // key is consumed without a change event.
            if (from == to) return true;
            _text.erase(from, to - from);
            _caret = from;
            _blinkStart = Time::unscaledTime();
            UpdateDisplay();
            _onValueChanged.Invoke(_text);
            return true;
        }
        case Key::Space:
        case Key::Other: return true;  // their characters arrive as text
        default: return false;
    }
}

void InputField::OnTextInput(const std::string& pUtf8) {
    if (!_focused || _readOnly) return;
    Insert(pUtf8);
}

// Inserts at the caret and moves it behind each accepted character, so the next one is checked in
// its new place. Refused characters are skipped, while the limit ends the loop: with limit 4 and
// "abc", pasting "xyz" adds only "x". However many characters go in, one change event follows.
void InputField::Insert(const std::string& pUtf8) {
    bool changed = false;
    size_t count = Utf8::CodePointCount(_text);
    size_t pos = 0;
    while (pos < pUtf8.size()) {
        char32_t c = Utf8::Decode(pUtf8, pos);
        if (_characterLimit > 0 && count >= static_cast<size_t>(_characterLimit)) break;
        if (!AcceptsChar(_contentType, _text, _caret, c)) continue;
        std::string encoded;
        Utf8::Append(encoded, c);
        _text.insert(_caret, encoded);
        _caret += encoded.size();
        ++count;
        changed = true;
    }
    if (!changed) return;
    _blinkStart = Time::unscaledTime();
    UpdateDisplay();
    _onValueChanged.Invoke(_text);
}

// The label gets its text before the caret, whose offset refers to the displayed text.
void InputField::UpdateDisplay() {
    if (Text* label = _textComponent.Get()) label->SetText(DisplayText());
    if (GameObject* placeholder = _placeholder.Get()) placeholder->SetActive(_text.empty());
    UpdateCaret();
}

void InputField::UpdateCaret() {
    Text* label = _textComponent.Get();
    if (!label) return;
    if (!_focused) {
        label->SetCaret(-1, false, _caretColor, _caretWidth);
        return;
    }
    bool visible = true;
    if (_caretBlinkRate > 0) {
        double period = 1.0 / _caretBlinkRate;
        // Visible in the first half of each period: a rate of 2 gives 0.5 s, of which 0.25 s
        // shown. Edits and caret moves reset _blinkStart, so the caret shows right after them.
        visible = std::fmod(Time::unscaledTime() - _blinkStart, period) < period / 2;
    }
    size_t offset = _caret;
    if (_contentType == ContentType::Password) {
        // Translates the caret to the masked text: behind three characters with a one-byte mask it
        // is 3, however many bytes those characters take.
        std::string before = _text.substr(0, _caret);
        offset = Utf8::CodePointCount(before) * _asterisk.size();
    }
    label->SetCaret(static_cast<int>(offset), visible, _caretColor, _caretWidth);
}

void InputField::Awake() {
    Selectable::Awake();
    // Configure stores the text unfiltered, so it is filtered here, without a change event.
    _text = Filter(_text);
    _caret = _text.size();
    UpdateDisplay();
}

void InputField::OnDisable() {
    // Ends the edit directly, since the event system skips disabled components when it calls
    // deselect handlers. If OnDeselect does run afterwards, it finds the focus already gone.
    if (_focused) EndEdit();
    if (EventSystem::Instance().currentSelected() == gameObject()) EventSystem::Instance().SetSelected(nullptr);
    Selectable::OnDisable();
}

void InputField::Update() {
    Selectable::Update();
    // A field that stops being interactable during an edit gives up its focus here.
    if (_focused && !IsInteractable()) {
        DeactivateInputField();
        return;
    }
    UpdateCaret();
}

bool InputField::Configure(const Props& pProps, std::string* pError) {
    if (!Selectable::Configure(pProps, pError)) return false;
    _text = pProps.String("text", _text);
    if (!UiProps::EnumOf(pProps, "contentType",
                         {"Standard", "Password", "EmailAddress", "IntegerNumber", "DecimalNumber", "Alphanumeric", "Pin"},
                         &_contentType, pError))
        return false;
    _characterLimit = pProps.Int("characterLimit", _characterLimit);
    _readOnly = pProps.Bool("readOnly", _readOnly);
    _asterisk = pProps.String("asteriskChar", _asterisk);
    // An empty mask would hide the password's length and pin the caret to offset 0.
    if (_asterisk.empty()) _asterisk = "*";
    _caretBlinkRate = static_cast<float>(pProps.Number("caretBlinkRate", _caretBlinkRate));
    _caretWidth = static_cast<float>(pProps.Number("caretWidth", _caretWidth));
    return UiProps::ColorKey(pProps, "caretColor", &_caretColor, pError);
}

void InputField::DeclareFields(FieldBinder& pBinder) {
    Selectable::DeclareFields(pBinder);
    pBinder.Bind("textComponent", _textComponent);
    pBinder.Bind("placeholder", _placeholder);
}

}  // namespace Engine
