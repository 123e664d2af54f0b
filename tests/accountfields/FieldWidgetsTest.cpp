// The field widgets on the demonstration page: their looks and error lines, suggestions as
// buttons (and in the date field's line), option lists, forced input and password masking.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/account/SuggestionTextButton.h"
#include "engine/ui/Text.h"
#include "tests/accountfields/FieldsFixture.h"

namespace AccountFieldsTest {
namespace {

// Works the field widgets through taps, keys and direct calls, and checks what they show and what
// they hand back. An error travels from a check or from SetError into the look, the title colour
// and the error line, and suggestions passed along with it become buttons or extra text. Each test
// starts from a newly built page, so fields begin without errors. Positions and taps depend on
// layout, so a frame must run after suggestions change and before they are aimed at.
constexpr Engine::Color GREY{0.5f, 0.5f, 0.5f, 1};
constexpr Engine::Color RED{1, 0, 0, 1};

Engine::Color TitleColor(QelField* pField) {
    return pField->gameObject()->Find("Title")->GetComponent<Engine::Text>()->color();
}

// The address is optional and absent by default, so it is created before its members are set. A
// suggestion left without one is not offered.
AddressSuggestion Suggested(const std::string& pLine1) {
    AddressSuggestion suggestion;
    suggestion.Address = Address{};
    suggestion.Address->AddressLine1 = pLine1;
    suggestion.Address->City = "Springfield";
    suggestion.Address->State = "IL";
    suggestion.Address->ZipCode = "62701";
    return suggestion;
}

class FieldWidgets : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        BuildPage();
    }
};

TEST_F(FieldWidgets, TheCheckPaintsTheErrorAndTheFirstKeystrokeClearsIt) {
    QelInputField* name = Field("FirstName");
    EXPECT_EQ(name->CurrentLook(), QelField::Look::Normal);
    EXPECT_FALSE(name->ErrorLineShown());

    // IsError() runs the check and paints its result, while isError() only reads the present
    // state. The field is empty, so the check fails.
    EXPECT_TRUE(name->IsError());
    EXPECT_EQ(name->CurrentLook(), QelField::Look::Error);
    EXPECT_EQ(name->frame()->sprite(), "Common/field_error");
    EXPECT_EQ(TitleColor(name), RED);
    EXPECT_TRUE(name->ErrorLineShown());
    EXPECT_EQ(name->ErrorLine(), "Invalid Field");

    TypeInto(name, "J");
    EXPECT_FALSE(name->isError());
    EXPECT_EQ(name->CurrentLook(), QelField::Look::Selected);
    EXPECT_EQ(name->frame()->sprite(), "Common/field_selected");
    EXPECT_EQ(TitleColor(name), GREY);
    EXPECT_FALSE(name->ErrorLineShown());

    Key(Engine::Key::Enter);  // the end of the edit checks: one letter is too short
    EXPECT_TRUE(name->isError());
    // Typing continues after the kept text: "J" becomes "Jo", which reaches the least length of
    // two.
    TypeInto(name, "o");
    Key(Engine::Key::Enter);
    EXPECT_FALSE(name->isError());
    EXPECT_EQ(name->CurrentLook(), QelField::Look::Normal);
    EXPECT_EQ(name->Input(), "Jo");
}

// A missing message falls back to the standard text, while an empty one hides the line and leaves
// the field red. ErrorLine() returns the text even when the line is hidden, as the last row shows.
TEST_F(FieldWidgets, TheErrorLineShowsOnlyInErrorWithText) {
    struct Case {
        bool error;
        std::optional<std::string> message;
        bool shown;
        std::string line;
        Engine::Color colour;
    };
    const Case CASES[] = {
        {true, " ", true, " ", RED},  // red with a blank line
        {true, "", false, "", RED},   // red without a line
        {true, std::nullopt, true, "Invalid Field", RED},
        {true, "Already registered", true, "Already registered", RED},
        {false, "Already registered", false, "Already registered", GREY},
    };
    QelInputField* email = Field("Email");
    // The rows share one field and run in order, so each call must also undo what the row before
    // it left.
    for (const Case& c : CASES) {
        email->SetError(c.error, c.message);
        EXPECT_EQ(email->ErrorLineShown(), c.shown) << c.line;
        EXPECT_EQ(email->ErrorLine(), c.line);
        EXPECT_EQ(email->errorText()->color(), c.colour) << c.line;
        EXPECT_EQ(email->isError(), c.error);
    }
}

TEST_F(FieldWidgets, SuggestionsAreButtonsUnderTheFieldAndATapHandsBackTheirData) {
    QelInputField* email = Field("Email");
    std::vector<SuggestionData> chosen;
    email->SuggestionSelected().AddListener([&](const SuggestionData& pData) { chosen.push_back(pData); });
    AddressSuggestion empty;  // no address: not offered
    email->SetError(true, "Did you mean", {"bob@example.com", "bob@example.org"},
                    {empty, Suggested("1 Main St")});
    Frame();

    // Two e-mails and two addresses were passed, and the one without an address is dropped, which
    // leaves three.
    ASSERT_EQ(email->Suggestions().size(), 3u);
    Engine::GameObject* content = email->gameObject()->parent();
    // The buttons are siblings placed directly after the field, e-mails before addresses, so they
    // sit at the field's index plus 1 to 3.
    int at = email->gameObject()->SiblingIndex();
    std::vector<std::string> shown;
    for (int i = 1; i <= 3; ++i)
        shown.push_back(content->Child(static_cast<size_t>(at + i))
                            ->GetComponent<SuggestionTextButton>()
                            ->text()
                            ->text());
    EXPECT_EQ(shown, (std::vector<std::string>{"bob@example.com", "bob@example.org",
                                               Suggested("1 Main St").ToString()}));
    // The form reflowed: the next field sits below the suggestions.
    Engine::GameObject* lastSuggestion = content->Child(static_cast<size_t>(at + 3));
    // Screen y grows downwards, so the greater value is the lower position.
    EXPECT_GT(Engine::UiTree::ScreenCenter(Field("Password")->gameObject()).y,
              Engine::UiTree::ScreenCenter(lastSuggestion).y);

    Tap(email->Suggestions()[1].Get()->gameObject());
    Tap(email->Suggestions()[2].Get()->gameObject());
    ASSERT_EQ(chosen.size(), 2u);
    // The data is a variant: an e-mail button hands back a string and an address button the whole
    // suggestion. Asking for the wrong one throws.
    EXPECT_EQ(std::get<std::string>(chosen[0]), "bob@example.org");
    EXPECT_EQ(std::get<AddressSuggestion>(chosen[1]).Address->AddressLine1, "1 Main St");

    email->SetError(false, std::nullopt);
    Frame();
    EXPECT_TRUE(email->Suggestions().empty());
    // With the buttons gone, the next field moves back to the place right after the e-mail.
    EXPECT_EQ(content->Child(static_cast<size_t>(at + 1))->name(), "Password");
}

TEST_F(FieldWidgets, TheDateFieldPutsSuggestionsInItsErrorLine) {
    auto* date = Field<QelButton>("DateOfBirth");
    date->SetError(true, "Check this", {"bob@example.com"}, {Suggested("1 Main St")});
    EXPECT_TRUE(date->Suggestions().empty());
    // This field makes no buttons. The message and each suggestion are joined with a blank line
    // between them, e-mails first.
    EXPECT_EQ(date->ErrorLine(), "Check this\n\nbob@example.com\n\n" + Suggested("1 Main St").ToString());
}

TEST_F(FieldWidgets, ForcedInputChecksAndKeepsItsRules) {
    auto* date = Field<QelButton>("DateOfBirth");
    // Accepted because the rule looks at the form of the date and not at the length of the month.
    date->ForceInput("02/31/1999");
    EXPECT_EQ(date->Input(), "02/31/1999");
    EXPECT_FALSE(date->isError());
    // Both an empty text and no text at all are ignored, so neither can erase a date already set.
    for (std::optional<std::string> nothing :
         {std::optional<std::string>(""), std::optional<std::string>()}) {
        date->ForceInput(nothing);
        EXPECT_EQ(date->Input(), "02/31/1999");
    }
    date->ForceInput("13/01/1999");
    EXPECT_TRUE(date->isError());

    auto* title = Field<QelDropDown>("TitleChoice");
    // Input() of an option list is the text of the chosen option, and index 0 holds the
    // placeholder.
    EXPECT_EQ(title->Input(), "Title");
    EXPECT_TRUE(title->IsError()) << "the placeholder counts as no choice";
    title->ForceInput("Ms.");
    EXPECT_EQ(title->dropdown()->value(), 2);
    EXPECT_FALSE(title->isError());
    // New options put the choice back to index 0, here "State", so the earlier index 2 does not
    // carry over to "IL".
    title->SetDropdownElements({"State", "IL", "IL", "NY"});
    EXPECT_EQ(title->dropdown()->value(), 0);
    title->ForceInput("IL");
    EXPECT_EQ(title->dropdown()->value(), 2) << "the last match wins";
    title->ForceInput("TX");
    EXPECT_EQ(title->dropdown()->value(), 2) << "no match keeps the choice";

    QelInputField* zip = Field("ZipCode");
    zip->ForceInput("1234");
    EXPECT_TRUE(zip->isError());
    // The rule wants five digits in a row anywhere in the text, so the leading state does no harm,
    // while "1234" is one digit short.
    zip->ForceInput("IL 62701");
    EXPECT_FALSE(zip->isError());
}

TEST_F(FieldWidgets, APasswordIsShownAsBulletsOnly) {
    QelInputField* password = Field("Password");
    const std::string secret = "hunter2s\xC3\xA9kret";
    TypeInto(password, secret);
    Key(Engine::Key::Enter);
    EXPECT_EQ(password->Input(), secret);
    std::string bullets;
    // One bullet for each character, not each byte: 8 before the accented letter, the letter
    // itself in two bytes, and 4 after it make 13.
    for (int i = 0; i < 13; ++i) bullets += QelInputField::PASSWORD_MASK;
    EXPECT_EQ(password->inputField()->textComponent()->text(), bullets);
    std::vector<Engine::Text*> texts;
    Engine::World::Instance().FindRoot("Canvas")->GetComponentsInChildren<Engine::Text>(texts, true);
    // The search starts at the canvas, so a readable copy in a text outside the field's own would
    // be found too.
    for (Engine::Text* text : texts)
        EXPECT_EQ(text->text().find("hunter2"), std::string::npos) << text->gameObject()->Path();
}

TEST_F(FieldWidgets, AFieldThatIsNotInteractableTakesNoText) {
    QelInputField* name = Field("FirstName");
    name->SetInteractable(false);
    EXPECT_FALSE(name->Interactable());
    Tap(name->inputField()->gameObject());
    Type("Zed");
    EXPECT_EQ(name->Input(), "") << "a field that is not interactable takes no text";
    name->SetInteractable(true);
    // The same tap and typing now succeed, which shows that the flag alone kept the text out
    // before.
    TypeInto(name, "Zed");
    EXPECT_EQ(name->Input(), "Zed");
}

}  // namespace
}  // namespace AccountFieldsTest
