/*
 * Drives InputField with simulated taps, typed text and keys, and checks its text, caret, focus
 * and listeners together with the selection in EventSystem. Fields are built by Field() and take
 * typed text only while selected, which a tap or ActivateInputField brings about. An edit ends
 * through Enter, Escape, Tab, a press elsewhere or hiding the field, and onEndEdit reports it.
 * Caret offsets count bytes of the shown UTF-8 text, not characters.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Props.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiTestSupport.h"

using namespace Engine;

namespace {

class InputFieldTest : public UiTest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        root = Root();
    }

    // A field with its text and placeholder children, as a template would build it.
    InputField* Field(const std::string& pName, GameObject* pParent, Vec2 pPos, const std::string& pSettings = "{}") {
        // Both children must exist before the binder runs, since it looks them up by path below
        // this node.
        GameObject* node = Panel(pName, pParent, pPos, {600, 100});
        GameObject* label = Node("Text", node);
        label->rect().Stretch();
        label->AddComponent<Text>();
        GameObject* placeholder = Node("Placeholder", node);
        placeholder->rect().Stretch();
        placeholder->AddComponent<Text>()->SetText("Enter…");
        // Configure and bind as the template loader does, then wake it.
        auto field = std::make_unique<InputField>();
        std::string error;
        // pSettings has to be valid JSON, as the parsed result is dereferenced straight away.
        // Settings the field refuses fail the test with the field's own message.
        EXPECT_TRUE(field->Configure(*Props::Parse(pSettings), &error)) << error;
        FieldBinder binder({{"textComponent", "Text"}, {"placeholder", "Placeholder"}},
                           [node](const std::string& pPath) { return node->Find(pPath); }, pName);
        field->DeclareFields(binder);
        EXPECT_FALSE(binder.Failed()) << binder.Error();
        // The node takes over the component; the returned pointer does not own it and must not
        // outlive the node.
        return static_cast<InputField*>(node->AttachComponent(std::move(field)));
    }
    // What the label displays. It differs from text() when the content is masked.
    static std::string Shown(InputField* pField) { return pField->textComponent()->text(); }

    GameObject* root = nullptr;
};

// The caret decides where each edit lands: after Home and Right it stands behind the H, so the e
// makes "Hello". Backspace then removes the d before the caret, and Left followed by Delete
// removes the l after it.
TEST_F(InputFieldTest, TypingEditsAtTheCaretAndReportsChanges) {
    InputField* field = Field("Name", root, {0, 0});
    std::vector<std::string> changes, ends;
    field->onValueChanged().AddListener([&](const std::string& t) { changes.push_back(t); });
    field->onEndEdit().AddListener([&](const std::string& t) { ends.push_back(t); });
    EXPECT_TRUE(field->placeholder()->activeSelf());

    Type("ignored");  // not selected: nothing happens
    Tap(field->gameObject());
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(EventSystem::Instance().WantsTextInput());
    Type("Hllo");
    Key(Key::Home);
    Key(Key::Right);
    Type("e");
    Key(Key::End);
    Type(" wörld");
    Key(Key::Backspace);
    Key(Key::Left);
    Key(Key::Delete);
    EXPECT_EQ(field->text(), "Hello wör");
    EXPECT_EQ(Shown(field), "Hello wör");
    EXPECT_FALSE(field->placeholder()->activeSelf());
    EXPECT_EQ(changes.back(), "Hello wör");
    // One report for each change of the text: a string typed in one call counts once, and moving
    // the caret counts not at all.
    EXPECT_EQ(changes.size(), 5u);  // "Hllo", "Hello", "Hello wörld", "Hello wörl", "Hello wör"
    Key(Key::Enter);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(EventSystem::Instance().currentSelected(), nullptr);
    EXPECT_FALSE(EventSystem::Instance().WantsTextInput());
    EXPECT_EQ(ends, (std::vector<std::string>{"Hello wör"}));
}

TEST_F(InputFieldTest, CaretIsShownOnlyWhileEditing) {
    // With a blink rate of 0 the caret is expected to be visible after any frame, not just in one
    // phase of a blink.
    InputField* field = Field("Name", root, {0, 0}, R"({"caretBlinkRate": 0})");
    Text* label = field->textComponent();
    // A negative offset on the label means that it draws no caret.
    EXPECT_LT(label->caretOffset(), 0);
    Tap(field->gameObject());
    Type("abc");
    Key(Key::Left);
    Frame();
    EXPECT_EQ(label->caretOffset(), 2);
    EXPECT_TRUE(label->caretVisible());
    Key(Key::Enter);
    EXPECT_LT(label->caretOffset(), 0);
}

TEST_F(InputFieldTest, PasswordsAreMaskedAndTheCaretFollowsTheMask) {
    InputField* field = Field("Password", root, {0, 0}, R"({"contentType": "Password", "asteriskChar": "•", "caretBlinkRate": 0})");
    Tap(field->gameObject());
    Type("sëcret");
    Key(Key::Left);
    EXPECT_EQ(field->text(), "sëcret");
    EXPECT_EQ(Shown(field), "••••••");
    // The caret stands behind five characters. In the real text that is byte 6, because ë takes
    // two bytes, but the label holds the mask, so the offset must be worked out from the mask: 5 *
    // 3 = 15.
    EXPECT_EQ(field->textComponent()->caretOffset(), 5 * 3);  // five masks of three bytes each
}

struct FilterCase {
    const char* name;
    const char* contentType;
    const char* typed;
    const char* kept;
};
// Reports show the case by its name.
void PrintTo(const FilterCase& pCase, std::ostream* pOut) { *pOut << pCase.name; }


// Inherits Field() and the tree from InputFieldTest; the parameter supplies the content type and
// the keys.
class InputFilterTest : public InputFieldTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(InputFilterTest, ContentTypeRefusesCharactersThatCannotBelong) {
    const FilterCase& c = GetParam();
    // Builds settings such as {"contentType": "Pin"}. The type goes in unescaped, so it must hold
    // no quotes or backslashes.
    InputField* field = Field("F", root, {0, 0}, std::string(R"({"contentType": ")") + c.contentType + "\"}");
    Tap(field->gameObject());
    // Splits the text by bytes, so the typed strings of the table must stay ASCII. Single keys
    // make the filter judge each one against the text already kept.
    for (const char* p = c.typed; *p; ++p) Type(std::string(1, *p));  // one key at a time
    EXPECT_EQ(field->text(), c.kept) << c.contentType << " typed " << c.typed;
}

// A refused character is dropped and the typing goes on. In "-12-3a4" the first minus is kept, the
// second minus and the a are not, which leaves "-1234"; in "3.1.4" the second point is refused,
// which leaves "3.14".
INSTANTIATE_TEST_SUITE_P(
    Types, InputFilterTest,
    ::testing::Values(FilterCase{"EmailOneAtAndNoDoubleDots", "EmailAddress", "ann.lee@@example..com", "ann.lee@example.com"},
                      FilterCase{"EmailNoSpacesOrPunctuation", "EmailAddress", "a b(c)@d,e;f", "abc@def"},
                      FilterCase{"EmailApostropheAndPlus", "EmailAddress", "o'neil+tag@x.io", "o'neil+tag@x.io"},
                      FilterCase{"IntegerLeadingMinusOnly", "IntegerNumber", "-12-3a4", "-1234"},
                      FilterCase{"DecimalOnePoint", "DecimalNumber", "3.1.4", "3.14"},
                      FilterCase{"PinDigitsOnly", "Pin", "12ab34", "1234"},
                      FilterCase{"AlphanumericOnly", "Alphanumeric", "a-b_c 1", "abc1"},
                      FilterCase{"StandardKeepsAll", "Standard", "any thing!", "any thing!"}),
    [](const ::testing::TestParamInfo<FilterCase>& pInfo) { return std::string(pInfo.param.name); });

TEST_F(InputFieldTest, CharacterLimitAndProgrammaticText) {
    InputField* field = Field("Zip", root, {0, 0}, R"({"characterLimit": 5, "contentType": "IntegerNumber"})");
    int changes = 0;
    field->onValueChanged().AddListener([&](const std::string&) { ++changes; });
    // The filter comes before the limit: without the a, the first five digits are "12345". Cutting
    // to five characters first would leave "12a34" and so only "1234". The whole assignment is one
    // change.
    field->SetText("12a345678");
    EXPECT_EQ(field->text(), "12345");
    EXPECT_EQ(changes, 1);
    field->SetTextWithoutNotify("9");
    EXPECT_EQ(field->text(), "9");
    EXPECT_EQ(changes, 1);
    Tap(field->gameObject());
    // The 9 is already there, so four of the six digits fit, and they are added behind it.
    Type("876543");
    EXPECT_EQ(field->text(), "98765");
}

// The order is First, Second, Third, with wrapping at both ends. Third is not interactable and
// Elsewhere belongs to another group, so Tab from Second returns to First, and Shift+Tab from
// First wraps back to Second.
TEST_F(InputFieldTest, TabMovesThroughTheFieldsOfTheSameCanvasGroup) {
    GameObject* form = Node("Form", root, {0, 0}, {1080, 1920});
    form->AddComponent<CanvasGroup>();
    InputField* first = Field("First", form, {0, 300});
    InputField* second = Field("Second", form, {0, 100});
    InputField* third = Field("Third", form, {0, -100});
    GameObject* other = Node("Other", root, {0, 0}, {1080, 1920});
    other->AddComponent<CanvasGroup>();
    Field("Elsewhere", other, {0, -600});
    third->SetInteractable(false);
    std::vector<std::string> ends;
    // f is captured by value because the loop variable is gone when the listener runs; the list is
    // captured by reference and must outlive the edits.
    for (InputField* f : {first, second})
        f->onEndEdit().AddListener([&, f](const std::string&) { ends.push_back(f->gameObject()->name()); });

    first->ActivateInputField();
    EXPECT_TRUE(first->isFocused());
    Key(Key::Tab);
    EXPECT_TRUE(second->isFocused());
    EXPECT_FALSE(first->isFocused());
    Key(Key::Tab);  // the disabled third and the other group's field are skipped: back to the first
    EXPECT_TRUE(first->isFocused());
    Key(Key::Tab, true);  // Shift+Tab goes back
    EXPECT_TRUE(second->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"First", "Second", "First"}));
    Key(Key::Enter);  // end the edit while the listeners' log still exists
}

// The two keys differ: Escape ends the edit and is passed on, while Enter is used up by the field.
// Of the three keys pressed the listener therefore sees two.
TEST_F(InputFieldTest, EscapeEndsTheEditAndStillReachesTheListeners) {
    InputField* field = Field("Name", root, {0, 0});
    std::vector<std::string> keys;
    EventSystem::Instance().AddKeyListener([&](const KeyEvent& e) {
        keys.push_back(KeyName(e.key));
        return true;
    });
    Tap(field->gameObject());
    Key(Key::Escape);
    EXPECT_FALSE(field->isFocused());
    Tap(field->gameObject());
    Key(Key::Enter);  // Enter ends the edit and stops there
    Key(Key::Enter);  // with no field selected it goes to the listeners
    EXPECT_EQ(keys, (std::vector<std::string>{"Escape", "Enter"}));
}

TEST_F(InputFieldTest, PressingElsewhereEndsTheEditAndHidingTheFieldToo) {
    InputField* field = Field("Name", root, {0, 300});
    GameObject* elsewhere = Panel("Elsewhere", root, {0, -300});
    int ends = 0;
    field->onEndEdit().AddListener([&](const std::string&) { ++ends; });
    Tap(field->gameObject());
    Tap(elsewhere);
    EXPECT_FALSE(field->isFocused());
    Tap(field->gameObject());
    field->gameObject()->SetActive(false);
    // Holds right after SetActive, with no frame or event pass in between: hiding the field ends
    // the edit at once and reports it, which is the second of the two ends counted.
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(EventSystem::Instance().WantsTextInput());
}

TEST_F(InputFieldTest, ReadOnlyFieldsSelectButDoNotChange) {
    InputField* field = Field("Dob", root, {0, 0}, R"({"text": "1990-01-01", "readOnly": true})");
    Tap(field->gameObject());
    Type("x");
    Key(Key::Backspace);
    EXPECT_EQ(field->text(), "1990-01-01");
    // The field can be selected, but it does not ask for text input as an editable one does.
    EXPECT_FALSE(EventSystem::Instance().WantsTextInput());
}

}  // namespace
