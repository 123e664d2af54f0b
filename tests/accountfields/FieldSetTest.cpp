// A page's fields as one set: the service's failure details on the fields, Tab through the
// page's text fields in order, Enter as the page's submit, and tapped suggestions by field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/QelFieldSet.h"
#include "app/account/SuggestionTextButton.h"
#include "tests/accountfields/FieldsFixture.h"

namespace AccountFieldsTest {
namespace {

// Runs a set of fields against the built demonstration page, working it by taps and keys as a user
// would. SetUp builds the page first and then registers it, because the set collects its fields
// from the existing nodes. Each test then drives the set by field code and checks the result on
// the field widgets, which Field(name) finds on the page independently of the set. Building
// another page moves Field(name) to it, but the set follows only after another Register.
class FieldSet : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        BuildPage();
        fields.Register(page);
    }
    QelFieldSet fields;
};

TEST_F(FieldSet, RegistersEveryFieldOfThePageInOrder) {
    EXPECT_EQ(fields.Codes(), (std::vector<Code>{Code::FirstName, Code::EmailAddress, Code::Password,
                                                 Code::Title, Code::DateOfBirth, Code::ZipCode}));
    EXPECT_EQ(fields.Field(Code::Password), Field("Password"));
    // A code without a field on the page gives nullptr, so callers must check before using the
    // result.
    EXPECT_EQ(fields.Field(Code::City), nullptr);
}

TEST_F(FieldSet, FailureDetailsGoOnTheirFieldsAndClearTheRest) {
    // An earlier error that the new details do not mention; ShowFailures has to take it away.
    Field("Password")->SetError(true, "old");
    FailureDetails details;
    // The numbers are plain field codes here, not the four-digit error codes. 16 has no field on
    // this page and must be passed over without disturbing the others.
    details.Errors = {{20, "That e-mail is taken"}, {12, "Too short"}, {16, "No city field here"}};
    details.SuggestedEmails = {"bob@example.com"};
    fields.ShowFailures(details);

    struct Expected {
        Code code;
        bool error;
        std::string line;
        size_t suggestions;
    };
    // The one suggested e-mail is offered on both failing fields, the first name included, while
    // the fields without an error get none.
    const Expected EXPECTED[] = {{Code::EmailAddress, true, "That e-mail is taken", 1},
                                 {Code::FirstName, true, "Too short", 1},
                                 {Code::Password, false, "", 0},
                                 {Code::ZipCode, false, "", 0}};
    for (const Expected& e : EXPECTED) {
        QelField* field = fields.Field(e.code);
        EXPECT_EQ(field->isError(), e.error) << FieldCodes::Name(e.code);
        // A hidden error line can still hold text, so its text counts only while it is shown.
        EXPECT_EQ(field->ErrorLineShown() ? field->ErrorLine() : "", e.line) << FieldCodes::Name(e.code);
        EXPECT_EQ(field->Suggestions().size(), e.suggestions) << FieldCodes::Name(e.code);
    }

    std::vector<std::pair<Code, std::string>> tapped;
    fields.SuggestionSelected().AddListener([&](Code pCode, const SuggestionData& pData) {
        tapped.emplace_back(pCode, std::get<std::string>(pData));
    });
    // The new suggestion buttons need a frame of layout before Tap can aim at their centre.
    Frame();
    Tap(fields.Field(Code::EmailAddress)->Suggestions()[0].Get()->gameObject());
    EXPECT_EQ(tapped, (std::vector<std::pair<Code, std::string>>{{Code::EmailAddress, "bob@example.com"}}));

    fields.ClearErrors();
    for (Code code : fields.Codes()) EXPECT_FALSE(fields.Field(code)->isError()) << FieldCodes::Name(code);
}

TEST_F(FieldSet, FirstErrorStopsAtTheFirstFailingField) {
    Field("FirstName")->ForceInput("Jo");
    // The empty e-mail is the first to fail. The password is empty too, but the search has already
    // stopped.
    QelField* first = fields.FirstError({Code::FirstName, Code::EmailAddress, Code::Password});
    EXPECT_EQ(first, Field("Email"));
    EXPECT_FALSE(Field("Password")->isError()) << "fields after the first failure are not checked";
    Field("Email")->ForceInput("jo@example.com");
    Field("Password")->ForceInput("secret1");
    // City has no field here and is skipped rather than counted as a failure, so nullptr means
    // that no field present failed.
    EXPECT_EQ(fields.FirstError({Code::FirstName, Code::EmailAddress, Code::Password, Code::City}), nullptr);
}

TEST_F(FieldSet, TabGoesThroughThePagesTextFieldsInOrder) {
    // A second page in front: the first one's fields come earlier in drawing order but are
    // never reached from this page.
    BuildPage();
    // From here both the set and Field(name) work on the second page.
    fields.Register(page);
    Tap(Field("FirstName")->inputField()->gameObject());
    std::vector<QelInputField*> visited;
    // Four text fields take four presses to come back to the first name; the fifth shows that the
    // round goes on from there.
    for (int i = 0; i < 5; ++i) {
        Key(Engine::Key::Tab);
        visited.push_back(Editing());
    }
    // The option list and the date field are not typed into: Tab passes them.
    EXPECT_EQ(visited, (std::vector<QelInputField*>{Field("Email"), Field("Password"), Field("ZipCode"),
                                                    Field("FirstName"), Field("Email")}));
}

TEST_F(FieldSet, EnterInAFieldSubmitsThePageOnce) {
    int submitted = 0;
    fields.Submitted().AddListener([&] { ++submitted; });
    TypeInto(Field("Email"), "jo@example.com");
    EXPECT_EQ(submitted, 0);
    Key(Engine::Key::Enter);
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(Editing(), nullptr) << "the edit ended";
    EXPECT_FALSE(Field("Email")->isError()) << "and was checked";
    TypeInto(Field("Password"), "x");
    Key(Engine::Key::Tab);  // leaving a field by Tab does not submit
    EXPECT_EQ(submitted, 1);
}

}  // namespace
}  // namespace AccountFieldsTest
