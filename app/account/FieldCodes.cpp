/*
 * Translates between field codes, their names and the service's numeric error codes, using two
 * constant tables indexed by position. Name and Parse are inverse lookups over the name table,
 * while HandleErrorCode splits a combined code and takes the text from the indication table.
 * Nothing here keeps state between calls.
 */
#include "app/account/FieldCodes.h"

#include <cstdlib>

#include "app/frame/RDebug.h"

namespace Obrin::QELWorld {

namespace {

// A name's position plus FIRST_FIELD_CODE is its code, so the order must follow the FieldCode enum
// without gaps: "Password" is at position 12, and 12 + 10 = 22. A name inserted in the middle
// would shift all the later ones.
constexpr const char* FIELD_CODE_NAMES[] = {"Generic",       "Title",
                                            "FirstName",     "LastName",
                                            "AddressLine1",  "AddressLine2",
                                            "City",          "State",
                                            "ZipCode",       "Country",
                                            "EmailAddress",  "ConfirmEmailAddress",
                                            "Password",      "ConfirmPassword",
                                            "DateOfBirth",   "CurrentPassword",
                                            "NewPassword",   "ConfirmNewPassword",
                                            "ScreenName",    "DateOfBirth_Mandatory",
                                            "MiddleInitial", "MobileNumber",
                                            "SmsCode",       "NickName"};
constexpr int FIRST_FIELD_CODE = 10;
constexpr int FIELD_CODE_COUNT = sizeof(FIELD_CODE_NAMES) / sizeof(FIELD_CODE_NAMES[0]);

// The service's own wording, dashes included: row 2 has U+2010 (hyphen), row 3 U+2013 (en dash).
constexpr const char* ERROR_INDICATIONS[] = {
    "Empty(If nothing selected / entered)",
    "If erroneous characters are entered \u2010 GENERIC",
    "If erroneous characters are entered \u2013 PERSONALIZED, when we can pull the actual characters "
    "entered to cause error message.",
    "Under X characters",
    "Over X characters",
    "Under X characters & Over X characters",
    "If not matched",
    "Invalid date",
    "Not elligible",
    "In Obscene list",
    "In Suppress list",
    "In Bot list",
    "In Spam trap list",
    "In Invalid Domain list",
    "Current and New values are same",
    "Space(s) in the middle",
    "Consecutive same special character",
    "Starting with a special character",
};
constexpr int ERROR_INDICATION_COUNT = sizeof(ERROR_INDICATIONS) / sizeof(ERROR_INDICATIONS[0]);

}  // namespace

// Codes not listed here count as not secret, so a new password field has to be added to this list
// to be treated as one.
bool FieldCodes::IsPasswordCode(FieldCode pCode) {
    switch (pCode) {
        case FieldCode::Password:
        case FieldCode::ConfirmPassword:
        case FieldCode::CurrentPassword:
        case FieldCode::NewPassword:
        case FieldCode::ConfirmNewPassword:
            return true;
        default:
            return false;
    }
}

const char* FieldCodes::Name(FieldCode pCode) {
    // The bounds check below covers numbers cast to the enum that name no field: 9 gives -1 and 34
    // gives 24, both outside the table.
    int index = static_cast<int>(pCode) - FIRST_FIELD_CODE;
    return index >= 0 && index < FIELD_CODE_COUNT ? FIELD_CODE_NAMES[index] : "";
}

std::optional<FieldCodes::FieldCode> FieldCodes::Parse(const std::string& pText) {
    // Names are compared exactly, case included, before the text is tried as a number.
    for (int i = 0; i < FIELD_CODE_COUNT; ++i)
        if (pText == FIELD_CODE_NAMES[i]) return static_cast<FieldCode>(FIRST_FIELD_CODE + i);
    char* end = nullptr;
    long number = std::strtol(pText.c_str(), &end, 10);
    // The whole text must be a number, so "22x" is refused, though strtol itself skips leading
    // spaces and accepts a sign. A number too large for long comes back as the largest or smallest
    // long and fails the range test.
    if (pText.empty() || *end != '\0' || number < FIRST_FIELD_CODE ||
        number >= FIRST_FIELD_CODE + FIELD_CODE_COUNT)
        return std::nullopt;
    return static_cast<FieldCode>(number);
}

bool FieldCodes::HandleErrorCode(int pCode, FieldCode* pField, std::optional<std::string>* pError) {
    // Only the lower bound is checked, so true does not mean that the field number is one the enum
    // names.
    bool wellFormed = pCode >= 1000;
    if (!wellFormed) RDebug::LogError("Invalid Error Code Format", RDebug::GRAY, RDebug::GRAY);
    // 2004 splits into field 20 (EmailAddress) and indication 4 ("Under X characters"). Either
    // output pointer may be null when the caller does not need it.
    if (pField) *pField = static_cast<FieldCode>(pCode / 100);
    if (pError) *pError = ErrorIndicationFromCode(pCode % 100);
    return wellFormed;
}

std::optional<std::string> FieldCodes::ErrorIndicationFromCode(int pIndication) {
    if (pIndication < 1 || pIndication > ERROR_INDICATION_COUNT) return std::nullopt;
    // Indications count from 1 and rows from 0.
    return std::string(ERROR_INDICATIONS[pIndication - 1]);
}

}  // namespace Obrin::QELWorld
