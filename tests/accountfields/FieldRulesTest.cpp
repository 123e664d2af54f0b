// The rule of each field code on texts at its edges: the least length (in UTF-16 code units)
// and the pattern, each on its own, as the fields apply them.
#include <gtest/gtest.h>

#include <string>

#include "app/account/FieldRules.h"

namespace {

using namespace Obrin::QELWorld;
using R = AccountConstants::FieldCode;

struct RuleCase {
    int code;
    std::string text;
    bool length;
    bool pattern;
};

const std::string GRIN = "\xF0\x9F\x98\x80";  // U+1F600: one code point, two UTF-16 units

const RuleCase RULE_CASES[] = {
    {12, "", false, true},  // empty first name: the pattern passes, the length does not
    {12, "A", false, true},
    {12, "Jo", true, true},
    {12, "O'Neil-Smith Jr.", true, true},
    {12, "Jo3", true, false},
    {13, "Jos\xC3\xA9", true, false},  // letters outside ASCII
    {13, GRIN, true, false},           // two units reach the least length of 2
    {13, "\xC3\xA9", false, false},    // one unit
    {14, "12 Main St. #4/B\\C", true, true},
    {14, "1", false, true},
    {14, "", false, false},
    {15, "", true, true},  // the second address line may stay empty
    {15, "Apt 4", true, true},
    {15, "Apt_4", true, false},
    {16, "St. Louis", true, true},
    {16, "Paris9", true, false},
    {18, "ab12345", true, true},  // five digits anywhere
    {18, "1234", true, false},
    {18, "", true, false},
    {20, "a@b.co", true, true},
    {20, "a@b.c", false, false},
    {20, "first.last+tag@mail.example.org", true, true},
    {20, "a..b@example.com", true, false},
    {20, "bob@example.com\n", true, false},  // the end anchor takes no trailing newline
    {21, "", true, false},                   // the confirmation has no length rule of its own
    {21, "x@y.io", true, true},
    {22, "12345", false, true},
    {22, "123456", true, true},
    {22, GRIN + GRIN + GRIN, true, true},  // three code points, six units
    {22, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", false, true},
    {23, "", true, true},
    {25, "", true, true},
    {26, "abc", false, true},
    {27, "", true, true},
    {24, "02/31/1999", true, true},  // the day is not checked against the month
    {24, "12/31/2099", true, true},
    {24, "13/01/1999", true, false},
    {24, "01/01/1899", true, false},
    {24, "1/1/2000", true, false},
    {29, "00/00/1900", true, true},
    {28, "abcde", false, true},
    {28, "Cool_Name-1.$!*", true, true},
    {28, "bad/name", true, false},
    {33, "", true, true},
    {33, "x:y", true, false},
    {32, "1234", true, true},
    {32, "12a4", true, false},
    {32, "a12345", true, true},
    {11, "", true, true},
    {17, "", true, true},
    {30, "", true, true},
    {31, "anything at all", true, true},
    {10, "x", false, false},  // Generic and Country always fail
    {19, "United States", false, false},
    {9, "x", false, false},  // outside the codes
    {34, "x", false, false},
};

TEST(FieldRules, EachCodeJudgesItsLengthAndPattern) {
    for (const RuleCase& c : RULE_CASES) {
        auto code = static_cast<R>(c.code);
        EXPECT_EQ(Utilies::FieldMatchesMininumLength(code, c.text), c.length)
            << c.code << " '" << c.text << "' length";
        EXPECT_EQ(Utilies::FieldMatchesRegex(code, c.text), c.pattern)
            << c.code << " '" << c.text << "' pattern";
    }
}

TEST(FieldRules, LengthsCountUtf16Units) {
    const std::pair<std::string, size_t> CASES[] = {
        {"", 0}, {"abc", 3}, {"\xC3\xA9", 1}, {"\xE2\x82\xAC", 1}, {GRIN, 2}, {"a" + GRIN + "b", 4}};
    for (const auto& [text, units] : CASES) EXPECT_EQ(Utilies::Utf16Length(text), units) << text;
}

TEST(FieldRules, AnOverlongTextFailsThePatternsWithoutRunningThem) {
    // The matcher recurses per character: this much would overflow the stack.
    std::string text(200000, 'a');
    EXPECT_FALSE(Utilies::FieldMatchesRegex(R::FN, text));
    EXPECT_TRUE(Utilies::FieldMatchesMininumLength(R::FN, text));
    std::string longest(RegistrationValidationInfo::MAX_PATTERN_INPUT_BYTES, 'a');
    EXPECT_TRUE(Utilies::FieldMatchesRegex(R::FN, longest));
}

}  // namespace
