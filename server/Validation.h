#pragma once
// Field validation of the registration replies (the form field codes; a finding's code is
// field x 100 + indication), address normalisation and e-mail typo suggestions.
#include <optional>
#include <string>
#include <vector>

#include "app/messages/AccountMessages.h"

namespace QelServer {

namespace Fields {
constexpr int Title = 11, FirstName = 12, LastName = 13, AddressLine1 = 14, AddressLine2 = 15, City = 16,
              State = 17, ZipCode = 18, EmailAddress = 20, ConfirmEmailAddress = 21, Password = 22,
              DateOfBirth = 24;
}
namespace Indication {
constexpr int Empty = 1, BadCharacters = 2, TooShort = 4, TooLong = 5, NotMatched = 7, InvalidDate = 8,
              NotEligible = 9, InvalidDomain = 14;
}

struct Finding {
    int Field = 0;
    int Code = 0;  // field x 100 + indication, or a database code (92003, 61352)
    std::string Message;
};

// Collects findings and suggestions and writes the ValidationResponses record.
class Validation {
public:
    void Field(int pField, int pIndication, std::string pMessage);
    void Database(int pField, int pCode, std::string pMessage);
    void Address(int pField, int pIndication, std::string pMessage);
    void Email(int pField, int pIndication, std::string pMessage);
    void SuggestEmail(std::string pEmail) { _emailSuggestions.push_back(std::move(pEmail)); }
    void SuggestAddress(const Obrin::QELWorld::Address& pAddress) { _addressSuggestions.push_back(pAddress); }
    bool Ok() const;
    Obrin::QELWorld::ValidationResponses Build() const;

private:
    std::vector<Finding> _field, _address, _email;
    std::vector<std::string> _emailSuggestions;
    std::vector<Obrin::QELWorld::Address> _addressSuggestions;
};

// The checks of one field; each adds its findings to pOut.
void CheckName(int pField, const std::string& pValue, const char* pLabel, Validation& pOut);
// Returns the normalised (trimmed, lower-case) e-mail key, "" when invalid. With pSuggest, an
// address with a common domain typo is refused with the corrected address as suggestion.
std::string CheckEmail(const std::string& pEmail, Validation& pOut, bool pSuggest = true);
// The e-mail key when the address has the e-mail form, else "".
std::string EmailKey(const std::string& pEmail);
// Keeps the known opt-in codes (QELCOM, TWIRLO, RAFFO) of a "," list, in that order, joined by ",".
std::string KnownSubscriptions(const std::string& pCodes);
// Address line 1, line 2, city, state and zip of pA and pB are equal ignoring case and spaces at the ends.
bool SameAddress(const Obrin::QELWorld::Address& pA, const Obrin::QELWorld::Address& pB);
void CheckPassword(const std::string& pPassword, Validation& pOut);
void CheckTitle(const std::string& pTitle, Validation& pOut);
// Lines, city, state and zip code of a postal address (field findings only).
void CheckAddressFields(const Obrin::QELWorld::Address& pAddress, Validation& pOut);
// "MM/dd/yyyy" -> "yyyy-MM-dd" ("" when invalid or under 18 on pToday "yyyy-MM-dd"; findings added).
std::string CheckDateOfBirth(const std::string& pDob, const std::string& pToday, Validation& pOut);

// A corrected address for a common domain typo ("ann@gmial.com" -> "ann@gmail.com"), if any.
std::optional<std::string> EmailTypoSuggestion(const std::string& pEmail);
// Upper-case, single spaces, standard street-suffix and unit abbreviations.
Obrin::QELWorld::Address NormalizeAddress(const Obrin::QELWorld::Address& pAddress);
bool IsStateCode(const std::string& pState);
bool ZipMatchesState(const std::string& pZip, const std::string& pState);
bool IsTitle(const std::string& pTitle);

}  // namespace QelServer
