#pragma once
// The form fields' codes, shared with the service's validation replies (the keys of
// FailureDetails::Errors and its failure field codes), and the decoding of the service's
// four-digit field-error codes (field * 100 + indication).
#include <optional>
#include <string>

namespace Obrin::QELWorld {

struct FieldCodes {
    enum class FieldCode {
        Generic = 10,
        Title = 11,
        FirstName = 12,
        LastName = 13,
        AddressLine1 = 14,
        AddressLine2 = 15,
        City = 16,
        State = 17,
        ZipCode = 18,
        Country = 19,
        EmailAddress = 20,
        ConfirmEmailAddress = 21,
        Password = 22,
        ConfirmPassword = 23,
        DateOfBirth = 24,
        CurrentPassword = 25,
        NewPassword = 26,
        ConfirmNewPassword = 27,
        ScreenName = 28,
        DateOfBirth_Mandatory = 29,
        MiddleInitial = 30,
        MobileNumber = 31,
        SmsCode = 32,
        NickName = 33,
    };

    // The address fields run from AddressLine1 to Country.
    static constexpr int MinimumAddressCode = 14;
    static constexpr int MaximumAddressCode = 19;

    static bool IsAddressCode(FieldCode pCode) {
        int code = static_cast<int>(pCode);
        return code >= MinimumAddressCode && code <= MaximumAddressCode;
    }
    // The fields whose text is a secret: never shown, traced or logged in clear.
    static bool IsPasswordCode(FieldCode pCode);

    // "EmailAddress"; "" for a number that names no field.
    static const char* Name(FieldCode pCode);
    // A code by its name or its number ("Password", "22"); nullopt when neither.
    static std::optional<FieldCode> Parse(const std::string& pText);

    // pCode / 100 is the field, pCode % 100 the indication. A code below 1000 is not of that
    // form: it is logged as an error and false returned, the outputs still filled the same way.
    static bool HandleErrorCode(int pCode, FieldCode* pField, std::optional<std::string>* pError);
    // The description of an indication (1 to 18); nullopt for any other.
    static std::optional<std::string> ErrorIndicationFromCode(int pIndication);
};

}  // namespace Obrin::QELWorld
