// The service's four-digit field-error codes: the field and the description of what was wrong.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/account/FieldCodes.h"

namespace {

using namespace Obrin::QELWorld;
using Code = FieldCodes::FieldCode;

// Checks how a numeric error code splits into a field and a description, and how field codes are
// read from and written as text. The last two digits pick the description and the digits before
// them are the field, so 2004 gives field 20 with description 04, and 33015 gives 330 with 15. 999
// and 505 are reported as malformed, yet both outputs are still filled.
TEST(FieldCodes, ErrorCodesNameTheFieldAndTheIndication) {
    struct Case {
        int code;
        bool wellFormed;
        int field;
        std::optional<std::string> indication;
    };
    const Case CASES[] = {
        {2004, true, 20, "Under X characters"},
        {1201, true, 12, "Empty(If nothing selected / entered)"},
        {1202, true, 12, "If erroneous characters are entered \u2010 GENERIC"},
        {1303, true, 13,
         "If erroneous characters are entered \u2013 PERSONALIZED, when we can pull the actual characters "
         "entered to cause error message."},
        {2409, true, 24, "Not elligible"},
        {1418, true, 14, "Starting with a special character"},
        {2019, true, 20, std::nullopt},
        {2000, true, 20, std::nullopt},
        {33015, true, 330, "Current and New values are same"},
        {999, false, 9, std::nullopt},
        {505, false, 5, "Over X characters"},
    };
    for (const Case& c : CASES) {
        Code field = Code::Generic;
        // Starts as a text no row expects, so the rows with nullopt pass only if the call resets
        // it.
        std::optional<std::string> indication = "unset";
        EXPECT_EQ(FieldCodes::HandleErrorCode(c.code, &field, &indication), c.wellFormed) << c.code;
        EXPECT_EQ(static_cast<int>(field), c.field) << c.code;
        EXPECT_EQ(indication, c.indication) << c.code;
    }
}

TEST(FieldCodes, TemplatesNameFieldsByNameOrNumber) {
    EXPECT_EQ(FieldCodes::Parse("Password"), Code::Password);
    EXPECT_EQ(FieldCodes::Parse("20"), Code::EmailAddress);
    EXPECT_EQ(FieldCodes::Parse("DateOfBirth_Mandatory"), Code::DateOfBirth_Mandatory);
    // 9 and 34 lie just outside the accepted numbers, names must match in case, and a number must
    // be the whole text.
    for (const char* refused : {"", "9", "34", "password", "20x"})
        EXPECT_EQ(FieldCodes::Parse(refused), std::nullopt) << refused;
    EXPECT_STREQ(FieldCodes::Name(Code::NickName), "NickName");
    EXPECT_TRUE(FieldCodes::IsAddressCode(Code::Country));
    EXPECT_FALSE(FieldCodes::IsAddressCode(Code::EmailAddress));
}

}  // namespace
