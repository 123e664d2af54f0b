#pragma once
// The checks a form field's text must pass, keyed by the rule code of its field: a pattern and a
// least length. The rule codes have the numbers of FieldCodes::FieldCode.
#include <cstddef>
#include <string>

#include "app/account/FieldCodes.h"

namespace Obrin::QELWorld {

// The account screens' constants (the frame's Constants holds the app-wide ones).
struct AccountConstants {
    enum class FieldCode {
        GE = 10,
        TI = 11,
        FN = 12,
        LN = 13,
        A1 = 14,
        A2 = 15,
        CI = 16,
        ST = 17,
        ZI = 18,
        CY = 19,
        EM = 20,
        CE = 21,
        PW = 22,
        CP = 23,
        DB = 24,
        OP = 25,
        NP = 26,
        CN = 27,
        SN = 28,
        DM = 29,
        MI = 30,
        MN = 31,
        SC = 32,
        NM = 33,
    };
    static FieldCode RuleOf(FieldCodes::FieldCode pCode) { return static_cast<FieldCode>(pCode); }
};

// ECMAScript patterns: a backslash before punctuation makes it literal; a pattern without
// anchors matches anywhere in the text.
struct RegistrationValidationInfo {
    static constexpr const char* NAME_REGEX = R"(^[a-zA-Z \-\'\.]*$)";
    static constexpr const char* ADDRESS_1_REGEX = R"(^[a-zA-Z0-9 \.\-#\\\/]+$)";
    static constexpr const char* ADDRESS_2_REGEX = R"(^[a-zA-Z0-9 \.\-#]+$)";
    static constexpr const char* CITY_REGEX = R"(^[a-zA-Z \.\-]+$)";
    static constexpr const char* ZIPCODE_REGEX = R"(\d{5})";
    static constexpr const char* EMAIL_REGEX =
        R"(^[A-Za-z0-9&\+\'_-]+(\.[A-Za-z0-9&\+\'_-]+)*@([A-Za-z0-9_-]+\.)+[A-Za-z]{2,6}$)";
    static constexpr const char* DATE_REGEX =
        R"(^(([0]{1}[0-9]{1})|([1]{1}[0-2]{1}))\/(([0-2]{1}[0-9]{1})|([3]{1}[0-1]{1}))\/(([1]{1}[9]{1}[0-9]{2})|([2]{1}[0]{1}[0-9]{2}))$)";
    static constexpr const char* SCREEN_NAME_REGEX = R"(^[A-Za-z0-9-_.'$ !*]*$)";
    static constexpr const char* SMS_CODE_REGEX = R"(\d{4})";

    static constexpr int NAME_MIN_LENGTH = 2;
    static constexpr int ADDRESS_1_MIN_LENGTH = 2;
    // Kept for reference: the second address line takes any length, the empty one included.
    static constexpr int ADDRESS_2_MIN_LENGTH = 1;
    static constexpr int CITY_MIN_LENGTH = 2;
    static constexpr int EMAIL_MIN_LENGTH = 6;
    static constexpr int SCREEN_NAME_MIN_LENGTH = 6;
    static constexpr int PASSWORD_MIN_LENGTH = 6;

    // Longer texts fail every pattern unread: the matcher recurses per character, and no form
    // field holds this much.
    static constexpr size_t MAX_PATTERN_INPUT_BYTES = 4096;
};

struct Utilies {
    // Codes outside 10 to 33, Generic and Country fail both checks.
    static bool FieldMatchesRegex(AccountConstants::FieldCode pCode, const std::string& pString);
    static bool FieldMatchesMininumLength(AccountConstants::FieldCode pCode, const std::string& pString);
    // The UTF-16 code units of a UTF-8 text (a code point above U+FFFF counts two).
    static size_t Utf16Length(const std::string& pUtf8);
};

}  // namespace Obrin::QELWorld
