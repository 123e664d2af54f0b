// The service's own checks: e-mail typos, address normalisation, dates of birth, zip codes.
#include <gtest/gtest.h>

#include "server/Validation.h"

using namespace QelServer;

// Calls the validation functions directly, without a service or a database, mostly with tables of
// inputs and expected results. The failure messages carry the input, so a failing row can be
// found.
TEST(ValidationTest, EmailTypoSuggestions) {
    // An empty second text means that no suggestion is expected. The Ann.B row shows that the name
    // keeps its case while the suggested domain is in lower case.
    const std::pair<const char*, const char*> cases[] = {
        {"ann@gmial.com", "ann@gmail.com"},
        {"ann@gmail.co", "ann@gmail.com"},
        {"ann@yaho.com", "ann@yahoo.com"},
        {"ann@hotmial.com", "ann@hotmail.com"},
        {"Ann.B@OUTLOK.COM", "Ann.B@outlook.com"},
        {"ann@gmail.com", ""},
        {"ann@example.org", ""},
        {"ann@qelworld.test", ""},
    };
    for (const auto& [email, expected] : cases) {
        auto suggestion = EmailTypoSuggestion(email);
        // A missing suggestion is turned into an empty text, so one comparison covers both
        // outcomes.
        EXPECT_EQ(suggestion.value_or(""), expected) << email;
    }
}

TEST(ValidationTest, AddressNormalisation) {
    Obrin::QELWorld::Address in;
    in.AddressLine1 = "  400  North Harbor Street. ";
    in.AddressLine2 = "Apartment 4b";
    in.City = "st. louis";
    in.State = "mo";
    in.ZipCode = " 63101 ";
    auto out = NormalizeAddress(in);
    EXPECT_EQ(out.AddressLine1, "400 N HARBOR ST");
    EXPECT_EQ(out.AddressLine2, "APT 4B");
    EXPECT_EQ(out.City, "ST LOUIS");
    EXPECT_EQ(out.State, "MO");
    EXPECT_EQ(out.ZipCode, "63101");
    // SameAddress doesn't normalise for the caller: the raw address differs from its own normal
    // form.
    EXPECT_FALSE(SameAddress(in, out));
    // Normalising a second time must change nothing, or a stored address would differ from itself
    // when checked again.
    EXPECT_TRUE(SameAddress(out, NormalizeAddress(out)));
}

TEST(ValidationTest, DatesOfBirth) {
    struct Case {
        const char* Dob;
        const char* Iso;  // "" when refused
        int Code;
    };
    // Ages are reckoned at 2024-06-15, passed in below, so the results don't depend on the clock.
    // Someone born on 06/15/2006 turns 18 that day and passes; one day later gives 2409. A date in
    // the future gives 2408, like a malformed one.
    const Case cases[] = {
        {"04/12/1990", "1990-04-12", 0}, {"02/29/2000", "2000-02-29", 0},
        {"06/15/2006", "2006-06-15", 0}, {"06/16/2006", "", 2409},
        {"02/29/1999", "", 2408},        {"13/01/1990", "", 2408},
        {"1990-04-12", "", 2408},        {"", "", 2401},
        {"01/01/1899", "", 2408},        {"12/31/2030", "", 2408},
    };
    for (const auto& c : cases) {
        // A new Validation for each row keeps an earlier row's failure out of the count of one
        // checked below.
        Validation v;
        EXPECT_EQ(CheckDateOfBirth(c.Dob, "2024-06-15", v), c.Iso) << c.Dob;
        auto built = v.Build();
        if (c.Code == 0) {
            EXPECT_TRUE(built.IsValid) << c.Dob;
        } else {
            // These parts are optional and are dereferenced next, so the test stops here if one is
            // absent.
            ASSERT_TRUE(built.FieldOrDatabaseValidationResponse &&
                        built.FieldOrDatabaseValidationResponse->Responses);
            ASSERT_EQ(built.FieldOrDatabaseValidationResponse->Responses->size(), 1u) << c.Dob;
            EXPECT_EQ((*built.FieldOrDatabaseValidationResponse->Responses)[0].Code, c.Code) << c.Dob;
            EXPECT_EQ(*built.FieldOrDatabaseValidationResponse->FailureFieldCodes, std::vector<int32_t>{24});
        }
    }
}

TEST(ValidationTest, ZipCodesAndStates) {
    // A code must be well formed and also belong to the state: 10001 passes for NY and fails for
    // OR. The nine-digit form with a hyphen is accepted.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"97204", "OR", true}, {"10001", "NY", true},      {"10001", "OR", false},   {"00901", "PR", true},
        {"9720", "OR", false}, {"97204-1234", "OR", true}, {"ab97204", "OR", false},
    };
    for (const auto& [zip, state, ok] : cases)
        EXPECT_EQ(ZipMatchesState(zip, state), ok) << zip << " " << state;
    // Unknown names are dropped, case and spaces are evened out, and the result doesn't follow the
    // input's order: raffo comes first here but last in the answer.
    EXPECT_EQ(KnownSubscriptions("raffo, QELCOM,unknown"), "QELCOM,RAFFO");
    EXPECT_EQ(KnownSubscriptions(""), "");
}
