// Sorting a validation outcome into field messages.
#include <gtest/gtest.h>

#include "app/api/AuthDataManager.h"

using namespace Obrin::QELWorld;

namespace {

// Checks how DetermineFailure merges up to three validation responses into one message per field
// and a list of response codes. Findings builds a response from code and message pairs plus a
// separate list of field codes, and each Case row pairs such responses with the expected result.
// Findings and field codes belong together by position only. The expected codes run backwards:
// e-mail, address, then field-or-database, and within a response from the last finding to the
// first.
struct Finding {
    int code;
    const char* message;
};

// Leaving pFields without a value gives a response with no field list at all, which differs from
// an empty list; the cases cover both.
ValidationResponse Findings(std::vector<Finding> pFindings, std::optional<std::vector<int32_t>> pFields) {
    ValidationResponse response;
    // The optional list has to be created before anything can be added to it.
    response.Responses.emplace();
    for (const Finding& f : pFindings) response.Responses->push_back({0, f.code, f.message});
    response.FailureFieldCodes = std::move(pFields);
    return response;
}

struct Case {
    const char* name;
    // An empty entry means that this check returned no response.
    std::optional<ValidationResponse> field, address, email;
    std::map<int, std::string> errors;
    // The order counts here, since vectors compare element by element, while errors is a map and
    // compares by field.
    std::vector<int32_t> codes;
};

TEST(DetermineFailureTest, MessagesGoToTheirFieldsAndTheFirstFindingForAFieldIsKept) {
    // Keeping the first message goes together with the reversed codes. With 101 "first" and 102
    // "second" both on field 3, a walk from the end that overwrites collects 102, 101 and leaves
    // "first". Across responses the same walk takes the e-mail check first, so a field-or-database
    // message replaces its message. A finding with no field code at its position still adds its
    // code but no message.
    const Case cases[] = {
        {"one finding",
         Findings({{101, "Enter your e-mail."}}, std::vector<int32_t>{3}),
         {},
         {},
         {{3, "Enter your e-mail."}},
         {101}},
        {"same field twice in one response: the entry nearest the start wins",
         Findings({{101, "first"}, {102, "second"}}, std::vector<int32_t>{3, 3}),
         {},
         {},
         {{3, "first"}},
         {102, 101}},
        {"same field in two responses: field-or-database wins over e-mail",
         Findings({{201, "from the database"}}, std::vector<int32_t>{3}),
         {},
         Findings({{301, "from the e-mail check"}}, std::vector<int32_t>{3}),
         {{3, "from the database"}},
         {301, 201}},
        {"address findings between the other two",
         Findings({{201, "name"}}, std::vector<int32_t>{1}),
         Findings({{401, "street"}}, std::vector<int32_t>{14}),
         Findings({{301, "mail"}}, std::vector<int32_t>{3}),
         {{1, "name"}, {14, "street"}, {3, "mail"}},
         {301, 401, 201}},
        {"a finding without a field code collects its code only",
         Findings({{61352, "no password"}, {7, "paired"}}, std::vector<int32_t>{}),
         {},
         {},
         {},
         {7, 61352}},
        {"fewer field codes than findings pair by position",
         Findings({{1, "a"}, {2, "b"}}, std::vector<int32_t>{5}),
         {},
         {},
         {{5, "a"}},
         {2, 1}},
        {"no field codes at all", Findings({{9, "x"}}, std::nullopt), {}, {}, {}, {9}},
        {"no findings", {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValidationResponses validation;
        validation.IsValid = false;
        validation.FieldOrDatabaseValidationResponse = c.field;
        validation.AddressValidationResponse = c.address;
        validation.EmailValidationResponse = c.email;
        FailureDetailsPtr details = AuthDataManager::DetermineFailure(validation);
        // Stops the test here on a null result, as the next lines read through the pointer.
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->Errors, c.errors);
        EXPECT_EQ(details->ResponseCodes, c.codes);
    }
}

TEST(DetermineFailureTest, AValidOutcomeHasNoFailureAndAMissingOneIsARefusal) {
    ValidationResponses valid;
    valid.IsValid = true;
    // The finding is there to show that the valid flag decides alone: even with a message present,
    // no failure comes back.
    valid.FieldOrDatabaseValidationResponse = Findings({{1, "ignored"}}, std::vector<int32_t>{3});
    EXPECT_EQ(AuthDataManager::DetermineFailure(valid), nullptr);
    // A missing outcome must not pass as success, so details are returned although there is no
    // message to show.
    FailureDetailsPtr missing = AuthDataManager::DetermineFailure(std::nullopt);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->Errors.empty());
}

TEST(DetermineFailureTest, SuggestionsAreHandedOn) {
    // IsValid is left at its default and there are no findings, yet a failure comes back that
    // carries the suggestions.
    ValidationResponses validation;
    validation.EmailSuggestions = std::vector<std::string>{"ada@example.com"};
    AddressSuggestion suggestion;
    // The address is optional and must be created before a line can be written into it.
    suggestion.Address.emplace();
    suggestion.Address->AddressLine1 = "12 ELM ST";
    validation.AddressSuggestions = std::vector<AddressSuggestion>{suggestion};
    FailureDetailsPtr details = AuthDataManager::DetermineFailure(validation);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->SuggestedEmails, std::vector<std::string>{"ada@example.com"});
    // Must hold before the element is read, because indexing an empty list is undefined.
    ASSERT_EQ(details->SuggestedAddresses.size(), 1u);
    EXPECT_EQ(details->SuggestedAddresses[0].Address->AddressLine1, "12 ELM ST");
    // Without findings there are no codes, so even 0 must not be reported as present.
    EXPECT_FALSE(details->HasResponseCode(0));
}

}  // namespace
