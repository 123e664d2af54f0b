// The full registration's form on the popup's real template: its option lists, filling it from
// the member details, the checks on submit in their order, the service's refusals on the fields
// with the address suggestions (never the address that was sent), a tapped suggestion filling
// the five address fields, and the opt-in codes the switches make.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/account/PopupFullRegMediator.h"
#include "app/account/QelButton.h"
#include "app/account/QelDropDown.h"
#include "app/account/QelInputField.h"
#include "app/account/RegisterPage.h"
#include "app/account/SuggestionTextButton.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "tests/account/PopupFullRegFixture.h"

namespace FullRegTest {
namespace {

using namespace Obrin::QELWorld;
using Code = FieldCodes::FieldCode;

// The address is assigned before its parts are written, because a new suggestion may hold none;
// one of the tests uses a bare AddressSuggestion for exactly that case.
AddressSuggestion Suggested(const std::string& pLine1, const std::string& pLine2, const std::string& pCity,
                            const std::string& pState, const std::string& pZip) {
    AddressSuggestion suggestion;
    suggestion.Address = Address{};
    suggestion.Address->AddressLine1 = pLine1;
    suggestion.Address->AddressLine2 = pLine2;
    suggestion.Address->City = pCity;
    suggestion.Address->State = pState;
    suggestion.Address->ZipCode = pZip;
    return suggestion;
}

class RegisterPageTest : public FullRegFixture {
protected:
    // Also called by hand from a test that needs a new popup midway, so it must set both pointers
    // again and not rely on a first run. An ASSERT here leaves only this function, not such a
    // calling test.
    void SetUp() override {
        FullRegFixture::SetUp();
        popup = Build("PopupFullReg");
        ASSERT_NE(popup, nullptr);
        page = popup->Find("Panel/Form")->GetComponent<RegisterPage>();
        ASSERT_NE(page, nullptr);
        // Counts the forms that got past the checks. The count is not reset when SetUp runs again,
        // so a test that reads it zeroes it first.
        page->InfoSubmitted().AddListener([this] { ++submitted; });
        page->SetupPage("Ada", "Lovelace", nullptr);
    }

    QelField* Field(Code pCode) const { return page->Fields().Field(pCode); }
    // Null when the code's field is not a text input, so the tests call it with the address line,
    // city and zip codes only and reach the title, state and date through the page's own
    // accessors.
    QelInputField* Text(Code pCode) const { return dynamic_cast<QelInputField*>(Field(pCode)); }
    // A form that passes every check: Mr., 12 Elm St, Springfield, IL 62701, 07/04/1990.
    void FillValidForm() {
        page->TitleDropdown()->ForceInput("Mr.");
        Text(Code::AddressLine1)->ForceInput("12 Elm St");
        Text(Code::AddressLine2)->ForceInput("");
        Text(Code::City)->ForceInput("Springfield");
        page->StateDropdown()->ForceInput("IL");
        Text(Code::ZipCode)->ForceInput("62701");
        page->DobField()->ForceInput("07/04/1990");
    }
    std::vector<std::string> SuggestionTexts(Code pCode) const {
        std::vector<std::string> texts;
        for (const auto& button : Field(pCode)->Suggestions())
            if (SuggestionTextButton* live = button.Get()) texts.push_back(live->text()->text());
        return texts;
    }

    // Both point into the popup that SetUp built last. They dangle once its canvas is destroyed,
    // until SetUp runs again.
    Engine::GameObject* popup = nullptr;
    RegisterPage* page = nullptr;
    int submitted = 0;
};

TEST_F(RegisterPageTest, TheOptionListsStartWithTheirPlaceholderWhichCountsAsNoChoice) {
    const auto& states = page->StateDropdown()->dropdown()->options();
    // The placeholder at index 0 and 52 codes make 53 entries, so WY, the last, is at index 52. DC
    // at 9 and PR at 40 pin the order in between.
    ASSERT_EQ(states.size(), 53u);
    EXPECT_EQ(states.front().text, "State");
    EXPECT_EQ(states[1].text, "AL");
    EXPECT_EQ(states[9].text, "DC");
    EXPECT_EQ(states[40].text, "PR");
    EXPECT_EQ(states.back().text, "WY");
    std::vector<std::string> titles;
    for (const auto& option : page->TitleDropdown()->dropdown()->options()) titles.push_back(option.text);
    EXPECT_EQ(titles, (std::vector<std::string>{"Title", "Mr.", "Ms.", "Mrs."}));
    // With nothing chosen the list stands on index 0, and that placeholder is an error although it
    // has a text.
    EXPECT_TRUE(page->TitleDropdown()->IsError());
    EXPECT_TRUE(page->StateDropdown()->IsError());
    page->StateDropdown()->ForceInput("WY");
    EXPECT_FALSE(page->StateDropdown()->IsError());
}

TEST_F(RegisterPageTest, SettingUpShowsTheNamesAndFillsTheFormFromTheMemberDetails) {
    EXPECT_EQ(page->FirstNameText(), "Ada");
    EXPECT_EQ(page->LastNameText(), "Lovelace");
    EXPECT_EQ(page->GreetingText(), "Hello, Ada!");
    // The first name goes into the greeting as it is given, so an empty one leaves "Hello, !" and
    // not a different greeting.
    page->SetupPage("", "", nullptr);
    EXPECT_EQ(page->GreetingText(), "Hello, !");

    struct Case {
        std::string dateOfBirth;
        std::string field;
    };
    // The details carry the date as year-month-day and the field wants month/day/year: 1990-07-04
    // becomes 07/04/1990. Text that is already in the field's order, or a day the month does not
    // have, such as 31 February, leaves the field empty instead of showing a wrong date.
    const Case CASES[] = {{"1990-07-04", "07/04/1990"}, {"", ""}, {"07/04/1990", ""}, {"1999-02-31", ""}};
    for (const Case& c : CASES) {
        SCOPED_TRACE("date of birth '" + c.dateOfBirth + "'");
        // The parent is the canvas that Build made, so the whole tree goes and SetUp makes it
        // anew. Without this an empty date would be checked on a form that still holds the
        // previous case's 07/04/1990.
        Engine::Destroy(popup->parent());
        Frame();
        SetUp();
        MemberDetailResponse details;
        details.Title = "Mrs.";
        details.AddressLine1 = "1 Main St";
        details.City = "Dover";
        details.State = "DE";
        details.ZipCode = "19901";
        details.DateOfBirth = c.dateOfBirth;
        page->SetupPage("Ada", "Lovelace", &details);
        EXPECT_EQ(page->DOB(), c.field);
        EXPECT_EQ(page->Title(), "Mrs.");
        EXPECT_EQ(page->State(), "DE");
        EXPECT_EQ(page->Address1(), "1 Main St");
        EXPECT_EQ(page->Address2(), "");
        EXPECT_EQ(page->City(), "Dover");
        EXPECT_EQ(page->ZipCode(), "19901");
        EXPECT_FALSE(Text(Code::AddressLine2)->isError()) << "an empty value is not forced in";
    }
}

TEST_F(RegisterPageTest, SubmittingStopsAtTheFirstFieldInErrorInTheCheckOrder) {
    struct Case {
        const char* what;
        void (*spoil)(RegisterPage&);
        std::optional<Code> failing;  // none: the form goes in
    };
    // Each row starts from the valid form and spoils at most one field; the lambdas capture
    // nothing, so they convert to plain function pointers. SetValue(0) puts a drop-down back on
    // its placeholder, which is how a choice is taken away.
    const Case CASES[] = {
        {"complete", [](RegisterPage&) {}, std::nullopt},
        {"no title", [](RegisterPage& p) { p.TitleDropdown()->dropdown()->SetValue(0); }, Code::Title},
        {"line 2 with an underscore",
         [](RegisterPage& p) { p.Fields().Field(Code::AddressLine2)->ForceInput("Apt_4"); },
         Code::AddressLine2},
        {"four-digit zip", [](RegisterPage& p) { p.Fields().Field(Code::ZipCode)->ForceInput("1234"); },
         Code::ZipCode},
        {"no state", [](RegisterPage& p) { p.StateDropdown()->dropdown()->SetValue(0); }, Code::State},
        {"month 13", [](RegisterPage& p) { p.DobField()->ForceInput("13/01/1990"); }, Code::DateOfBirth},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        FillValidForm();
        c.spoil(*page);
        // A later field in error too: the check stops before it.
        if (c.failing && *c.failing != Code::DateOfBirth) page->DobField()->ForceInput("01/01/1800");
        // Filling and spoiling can leave fields red by themselves. Clearing here, after both and
        // before Submit, means that the marks read below come from the submit checks.
        page->ClearErrors();
        submitted = 0;
        page->Submit();
        EXPECT_EQ(submitted, c.failing ? 0 : 1);
        // An optional compared with a plain code is false when it is empty, so the complete form
        // must show no red field, and a spoiled one must show red on its own field and no other in
        // the check order.
        for (Code code : RegisterPage::CheckOrder())
            EXPECT_EQ(Field(code)->isError(), c.failing == code) << FieldCodes::Name(code);
    }
    FillValidForm();
    Text(Code::AddressLine1)->ForceInput("12 elm street");
    Text(Code::City)->ForceInput("springfield");
    page->Submit();
    // Submit keeps the address in upper case, so that suggestions can later be compared with it
    // whatever their case.
    EXPECT_EQ(page->PreviousAddress().AddressLine1, "12 ELM STREET");
    EXPECT_EQ(page->PreviousAddress().City, "SPRINGFIELD");
    EXPECT_EQ(page->PreviousAddress().State, "IL");
    EXPECT_EQ(page->PreviousAddress().ZipCode, "62701");
}

TEST_F(RegisterPageTest, ARefusalWithoutFieldMessagesShowsTheGenericErrorAndReddensTheAddress) {
    FillValidForm();
    page->Submit();
    FailureDetails details;
    // This suggestion does differ from what was sent, yet it is not offered: without a message in
    // Errors there is no field to list it under.
    details.SuggestedAddresses = {Suggested("1 Other St", "", "Chicago", "IL", "60601")};
    page->SubmitFailed(details);
    EXPECT_TRUE(page->GenericAddressErrorShown());
    for (Code code : {Code::AddressLine1, Code::AddressLine2, Code::City, Code::State, Code::ZipCode}) {
        SCOPED_TRACE(FieldCodes::Name(code));
        EXPECT_TRUE(Field(code)->isError());
        // The five fields turn red without a line of their own; the reason is shown once, in the
        // generic error.
        EXPECT_FALSE(Field(code)->ErrorLineShown());
        EXPECT_TRUE(Field(code)->Suggestions().empty());
    }
    EXPECT_FALSE(Field(Code::Title)->isError());
    EXPECT_FALSE(Field(Code::DateOfBirth)->isError());

    page->ClearErrors();
    EXPECT_FALSE(page->GenericAddressErrorShown());
    EXPECT_FALSE(Field(Code::AddressLine1)->isError());
}

TEST_F(RegisterPageTest, TheServicesMessageGoesOnItsFieldWithOnlyTheSuggestionsThatDifferFromWhatWasSent) {
    FillValidForm();
    Text(Code::AddressLine1)->ForceInput("12 elm street");
    Text(Code::City)->ForceInput("springfield");
    page->Submit();
    FailureDetails details;
    // Errors is keyed by the integer value of the field code, hence the cast.
    details.Errors[static_cast<int>(Code::AddressLine1)] = "We could not verify this address.";
    AddressSuggestion absent;
    // The first entry equals the sent address once case is ignored: "12 Elm Street" and "il" match
    // "12 ELM STREET" and "IL". The second holds no address. The third has ST where STREET was
    // sent, so it alone is left to offer.
    details.SuggestedAddresses = {
        Suggested("12 Elm Street", "", "Springfield", "il", "62701"),  // what was sent
        absent, Suggested("12 ELM ST", "", "SPRINGFIELD", "IL", "62701")};
    page->SubmitFailed(details);

    EXPECT_FALSE(page->GenericAddressErrorShown());
    EXPECT_TRUE(Field(Code::AddressLine1)->isError());
    EXPECT_EQ(Field(Code::AddressLine1)->ErrorLine(), "We could not verify this address.");
    EXPECT_EQ(SuggestionTexts(Code::AddressLine1),
              std::vector<std::string>{"12 ELM ST\nSPRINGFIELD, IL\n62701"});
    EXPECT_FALSE(Field(Code::City)->isError());
    EXPECT_TRUE(page->CompareAddress(details.SuggestedAddresses[0]));
    // A suggestion without an address counts as equal to the sent one, and that is what keeps it
    // out of the list.
    EXPECT_TRUE(page->CompareAddress(absent));
    EXPECT_FALSE(page->CompareAddress(details.SuggestedAddresses[2]));

    // The new suggestion button needs a frame to be laid out before Tap reads its centre.
    Frame();
    Tap(Field(Code::AddressLine1)->Suggestions().front().Get()->gameObject());
    EXPECT_EQ(page->Address1(), "12 ELM ST");
    EXPECT_EQ(page->Address2(), "");
    EXPECT_EQ(page->City(), "SPRINGFIELD");
    EXPECT_EQ(page->State(), "IL");
    EXPECT_EQ(page->ZipCode(), "62701");
    // Taking a suggestion also clears the field's error and its list, so the member is not left
    // with stale offers.
    EXPECT_FALSE(Field(Code::AddressLine1)->isError());
    EXPECT_TRUE(Field(Code::AddressLine1)->Suggestions().empty());
}

TEST_F(RegisterPageTest, ThePickersAnswerReplacesTheDateAndACancelKeepsIt) {
    page->DobEntryReturned("07/04/1990");
    EXPECT_EQ(page->DOB(), "07/04/1990");
    // An empty answer is how the picker reports a cancel, so it must not be taken as a new value.
    page->DobEntryReturned("");
    EXPECT_EQ(page->DOB(), "07/04/1990");
    // The picker's text is stored as it comes. The same day in the member details, 1999-02-31, is
    // refused when the form is set up, because that path checks for a real date.
    page->DobEntryReturned("02/31/1999");
    EXPECT_EQ(page->DOB(), "02/31/1999");
    EXPECT_FALSE(page->DobField()->isError()) << "the date pattern does not know month lengths";
}

TEST_F(RegisterPageTest, TheSwitchesFlipWhenTappedAndMakeTheOptInCodes) {
    EXPECT_FALSE(page->QELToggled() || page->TwirloToggled() || page->RaffoToggled());
    // The rows sit below the visible part of the form: scroll them up first.
    auto* scroll = popup->Find("Panel/Form")->GetComponent<Engine::ScrollRect>();
    // A vertical position of 0 is the bottom end of the form. The frame after it moves the rows,
    // since Tap works with a screen position and would miss a row outside the viewport.
    scroll->SetNormalizedPosition({0, 0});
    Frame();
    Tap(popup->Find("Panel/Form/Viewport/Content/TwirloOptIn"));
    EXPECT_TRUE(page->TwirloToggled());
    EXPECT_FALSE(page->QELToggled());

    struct Case {
        bool qel, twirlo, raffo;
        std::string codes;
    };
    // The codes come in a fixed order, joined by commas without spaces, and with no switch on the
    // result is an empty string and not a lone comma.
    const Case CASES[] = {{false, false, false, ""},
                          {true, true, true, "QELCOM,TWIRLO,RAFFO"},
                          {false, true, false, "TWIRLO"},
                          {true, false, true, "QELCOM,RAFFO"}};
    for (const Case& c : CASES)
        EXPECT_EQ(PopupFullRegMediator::SubscriptionCodes(c.qel, c.twirlo, c.raffo), c.codes);
}

}  // namespace
}  // namespace FullRegTest
