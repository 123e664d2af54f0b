#pragma once
// A one-line text entry. Selecting it (a press on it, Tab from another field, or Select())
// starts editing: typed text goes in at the caret, Backspace/Delete/Left/Right/Home/End edit
// and move, Enter ends the edit (then onSubmit runs), Tab moves to the next field (Shift+Tab: the previous one)
// under the same canvas group, Escape ends the edit and is left to the key listeners too.
// Password fields show one mask character per character; e-mail and number fields refuse
// characters that cannot belong there. The placeholder shows while the text is empty.
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class InputField : public Selectable, public IKeyHandler, public ITextInputHandler, public ITextInputReceiver {
public:
    enum class ContentType { Standard, Password, EmailAddress, IntegerNumber, DecimalNumber, Alphanumeric, Pin };

    const std::string& text() const { return _text; }
    // Runs onValueChanged when the text changes (characters the content type refuses are dropped).
    void SetText(std::string pText);
    void SetTextWithoutNotify(std::string pText);
    ContentType contentType() const { return _contentType; }
    void SetContentType(ContentType pType);
    int characterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int pLimit) { _characterLimit = pLimit; }
    bool readOnly() const { return _readOnly; }
    void SetReadOnly(bool pReadOnly) { _readOnly = pReadOnly; }
    bool isFocused() const { return _focused; }
    // The caret as a byte offset into text().
    size_t caretPosition() const { return _caret; }
    void SetCaretPosition(size_t pByteOffset);
    // What the text component shows (the text, or its mask for passwords).
    std::string DisplayText() const;

    Text* textComponent() const { return _textComponent.Get(); }
    GameObject* placeholder() const { return _placeholder.Get(); }

    // Starts / ends editing by selecting / deselecting the field.
    void ActivateInputField();
    void DeactivateInputField();

    UiEvent<const std::string&>& onValueChanged() { return _onValueChanged; }
    UiEvent<const std::string&>& onEndEdit() { return _onEndEdit; }
    // Enter ended the edit (after onEndEdit): the player means to send the form.
    UiEvent<const std::string&>& onSubmit() { return _onSubmit; }

    // Tab moves among the fields under pScope (in drawing order) instead of those under the
    // nearest canvas group; nullptr restores that.
    void SetTabScope(GameObject* pScope) { _tabScope = Weak<GameObject>(pScope); }
    // The mask shown for each character of a password.
    void SetAsteriskChar(std::string pMask);

    // Whether pChar may go in at byte pPos of pText for the content type.
    static bool AcceptsChar(ContentType pType, const std::string& pText, size_t pPos, char32_t pChar);

    void OnSelect() override;
    void OnDeselect() override;
    bool OnKey(const KeyEvent& pEvent) override;
    void OnTextInput(const std::string& pUtf8) override;
    bool WantsTextInput() const override { return _focused && !_readOnly; }

    // "text", "contentType", "characterLimit", "readOnly", "asteriskChar", "caretBlinkRate",
    // "caretWidth", "caretColor", plus the selectable's settings.
    bool Configure(const Props& pProps, std::string* pError) override;
    // "textComponent" (a node with a Text), "placeholder" (any node), "targetGraphic".
    void DeclareFields(FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    void Assign(std::string pText, bool pNotify);
    std::string Filter(const std::string& pText) const;
    void Insert(const std::string& pUtf8);
    void EndEdit();
    void UpdateDisplay();
    void UpdateCaret();
    InputField* Neighbour(bool pBackwards) const;

    std::string _text;
    size_t _caret = 0;
    ContentType _contentType = ContentType::Standard;
    int _characterLimit = 0;  // 0: no limit
    bool _readOnly = false;
    bool _focused = false;
    std::string _asterisk = "*";
    float _caretBlinkRate = 0.85f;  // blinks per second; 0 keeps the caret on
    float _caretWidth = 3;
    Color _caretColor{0.2f, 0.2f, 0.2f, 1};
    double _blinkStart = 0;
    Weak<Text> _textComponent;
    Weak<GameObject> _placeholder;
    UiEvent<const std::string&> _onValueChanged;
    UiEvent<const std::string&> _onEndEdit;
    UiEvent<const std::string&> _onSubmit;
    Weak<GameObject> _tabScope;
};

}  // namespace Engine
