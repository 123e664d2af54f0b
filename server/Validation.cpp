/*
 * Checks the fields of a registration form and turns the outcome into a ValidationResponses
 * record. A caller passes one Validation through the Check functions, each of which adds at most
 * one finding per field, and then asks Ok or Build for the result. Findings are kept in separate
 * field, address and e-mail lists, which become separate sections of the record. The checks trim
 * most input for themselves but do not change it, so a caller that stores values uses the returned
 * key or date, or NormalizeAddress. The regexes and tables are static, built on first use and only
 * read afterwards.
 */
#include "server/Validation.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>

#include "server/Util.h"

namespace QelServer {

using namespace Obrin::QELWorld;

namespace {

// The app's form patterns, written as raw strings.
const std::regex& NameRegex() {
    // Compiled once, on first use, because building a std::regex is costly. The star lets empty
    // text match, so CheckName tests for that beforehand.
    static const std::regex r(R"(^[a-zA-Z \-\'\.]*$)");
    return r;
}
const std::regex& Address1Regex() {
    static const std::regex r(R"(^[a-zA-Z0-9 \.\-#\\\/]+$)");
    return r;
}
const std::regex& Address2Regex() {
    static const std::regex r(R"(^[a-zA-Z0-9 \.\-#]+$)");
    return r;
}
const std::regex& CityRegex() {
    static const std::regex r(R"(^[a-zA-Z \.\-]+$)");
    return r;
}
const std::regex& EmailRegex() {
    static const std::regex r(
        R"(^[A-Za-z0-9&\+\'_-]+(\.[A-Za-z0-9&\+\'_-]+)*@([A-Za-z0-9_-]+\.)+[A-Za-z]{2,6}$)");
    return r;
}
const std::regex& ZipRegex() {
    static const std::regex r(R"(^\d{5}(-\d{4})?$)");
    return r;
}

// Upper-case codes of the 50 states, DC and PR. Keep this list in step with the table in ZipZone:
// a code missing there gets no zone, and ZipMatchesState then accepts any well-formed zip for it.
const char* STATES[] = {"AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID",
                        "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO",
                        "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA",
                        "PR", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};

// First digit of the zip code for each state (the national zone of the ZIP system).
int ZipZone(const std::string& s) {
    static const std::map<std::string, int> zones = {
        {"CT", 0}, {"MA", 0}, {"ME", 0}, {"NH", 0}, {"NJ", 0}, {"PR", 0}, {"RI", 0}, {"VT", 0}, {"DE", 1},
        {"NY", 1}, {"PA", 1}, {"DC", 2}, {"MD", 2}, {"NC", 2}, {"SC", 2}, {"VA", 2}, {"WV", 2}, {"AL", 3},
        {"FL", 3}, {"GA", 3}, {"MS", 3}, {"TN", 3}, {"IN", 4}, {"KY", 4}, {"MI", 4}, {"OH", 4}, {"IA", 5},
        {"MN", 5}, {"MT", 5}, {"ND", 5}, {"SD", 5}, {"WI", 5}, {"IL", 6}, {"KS", 6}, {"MO", 6}, {"NE", 6},
        {"AR", 7}, {"LA", 7}, {"OK", 7}, {"TX", 7}, {"AZ", 8}, {"CO", 8}, {"ID", 8}, {"NM", 8}, {"NV", 8},
        {"UT", 8}, {"WY", 8}, {"AK", 9}, {"CA", 9}, {"HI", 9}, {"OR", 9}, {"WA", 9}};
    auto it = zones.find(s);
    return it == zones.end() ? -1 : it->second;
}

// Edit distance in which an insertion, a deletion, a substitution or a swap of two neighbouring
// letters costs 1. Each row needs only the one before it, so two rows are kept instead of the
// whole table.
int Distance(const std::string& a, const std::string& b) {
    std::vector<int> prev(b.size() + 1), cur(b.size() + 1);
    // Row 0: reaching the first j letters of b from nothing takes j insertions.
    for (size_t j = 0; j <= b.size(); ++j) prev[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        cur[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            int sub = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, sub});
            // For a swapped pair the diagonal cell already holds the cost of one substitution for
            // its first letter, so the second adds nothing. For "gmial" and "gmail", "gmi" against
            // "gma" costs 1, and the next column keeps 1 instead of rising to 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                cur[j] = std::min(cur[j], prev[j - 1]);
        }
        // The finished row moves to prev, which is why the result is read from prev after the
        // loop. It also holds when a is empty: the result is then the length of b.
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

std::vector<Response> Responses(const std::vector<Finding>& pFindings) {
    std::vector<Response> out;
    for (const auto& f : pFindings) out.push_back({f.Field, f.Code, f.Message});
    return out;
}

// Builds one section of the record. Without findings the section is left out, unless pAlways asks
// for one that says "Valid" with code 0.
std::optional<ValidationResponse> Section(const std::vector<Finding>& pFindings, bool pAlways) {
    if (pFindings.empty() && !pAlways) return std::nullopt;
    ValidationResponse v;
    v.StatusResponse.emplace();
    v.StatusResponse->Code = pFindings.empty() ? 0 : 1;
    v.StatusResponse->Message = pFindings.empty() ? "Valid" : "Invalid";
    v.Responses = Responses(pFindings);
    std::vector<int32_t> codes;
    // One entry per finding, so a field with two findings appears twice.
    for (const auto& f : pFindings) codes.push_back(f.Field);
    v.FailureFieldCodes = codes;
    return v;
}

}  // namespace

// AddressLine1 (14) with TooShort (4) gives code 1404. An indication has to stay below 100, or the
// code would run into the next field's range.
void Validation::Field(int pField, int pIndication, std::string pMessage) {
    _field.push_back({pField, pField * 100 + pIndication, std::move(pMessage)});
}
// The code is stored as given, without the field calculation, but the finding joins the field list
// and so comes out in the same section.
void Validation::Database(int pField, int pCode, std::string pMessage) {
    _field.push_back({pField, pCode, std::move(pMessage)});
}
void Validation::Address(int pField, int pIndication, std::string pMessage) {
    _address.push_back({pField, pField * 100 + pIndication, std::move(pMessage)});
}
void Validation::Email(int pField, int pIndication, std::string pMessage) {
    _email.push_back({pField, pField * 100 + pIndication, std::move(pMessage)});
}

// E-mail suggestions are not tested here: CheckEmail adds an e-mail finding along with each one,
// and that finding already makes the result false. An address suggestion counts by itself, without
// a finding.
bool Validation::Ok() const {
    return _field.empty() && _address.empty() && _email.empty() && _addressSuggestions.empty();
}

ValidationResponses Validation::Build() const {
    ValidationResponses r;
    r.IsValid = Ok();
    r.IsSkip = false;
    r.FieldOrDatabaseValidationResponse = Section(_field, true);
    // Suggestions alone are enough to include this section. Its own status is then "Valid", while
    // IsValid is false because Ok counts the suggestions.
    r.AddressValidationResponse = Section(_address, !_addressSuggestions.empty());
    r.EmailValidationResponse = Section(_email, false);
    if (!_addressSuggestions.empty()) {
        std::vector<AddressSuggestion> list;
        for (const auto& a : _addressSuggestions) {
            AddressSuggestion s;
            s.Address = a;
            list.push_back(s);
        }
        r.AddressSuggestions = list;
    }
    if (!_emailSuggestions.empty()) r.EmailSuggestions = _emailSuggestions;
    return r;
}

// The first failing test decides the finding, so a name gets one message at most. Lengths are
// counted in bytes after trimming, and 2 and 40 are both accepted.
void CheckName(int pField, const std::string& pValue, const char* pLabel, Validation& pOut) {
    std::string v = Trim(pValue);
    std::string label = pLabel;
    if (v.empty())
        pOut.Field(pField, Indication::Empty, "Please enter your " + label + ".");
    else if (v.size() < 2)
        pOut.Field(pField, Indication::TooShort, "Your " + label + " must have at least 2 characters.");
    else if (v.size() > 40)
        pOut.Field(pField, Indication::TooLong, "Your " + label + " must have at most 40 characters.");
    else if (!std::regex_match(v, NameRegex()))
        pOut.Field(pField, Indication::BadCharacters,
                   "Your " + label + " may contain letters, spaces, hyphens, apostrophes and periods only.");
}

std::string EmailKey(const std::string& pEmail) {
    std::string v = Trim(pEmail);
    if (v.size() < 6 || v.size() > 100 || !std::regex_match(v, EmailRegex())) return "";
    return ToLower(v);
}

std::string KnownSubscriptions(const std::string& pCodes) {
    std::string out;
    // The outer loop runs over the known codes, which fixes the order of the result, and the break
    // drops repeats: "raffo, QELCOM,RAFFO" gives "QELCOM,RAFFO".
    for (const char* known : {"QELCOM", "TWIRLO", "RAFFO"}) {
        for (const auto& code : Split(pCodes, ',')) {
            if (ToUpper(Trim(code)) != known) continue;
            if (!out.empty()) out += ',';
            out += known;
            break;
        }
    }
    return out;
}

bool SameAddress(const Address& pA, const Address& pB) {
    // Only case and outer spaces are evened out, so "Main Street" and "Main St" differ here. Pass
    // both through NormalizeAddress first if they should count as equal.
    auto eq = [](const std::string& a, const std::string& b) { return ToUpper(Trim(a)) == ToUpper(Trim(b)); };
    return eq(pA.AddressLine1, pB.AddressLine1) && eq(pA.AddressLine2, pB.AddressLine2) &&
           eq(pA.City, pB.City) && eq(pA.State, pB.State) && eq(pA.ZipCode, pB.ZipCode);
}

std::string CheckEmail(const std::string& pEmail, Validation& pOut, bool pSuggest) {
    std::string v = Trim(pEmail);
    if (v.empty()) {
        pOut.Field(Fields::EmailAddress, Indication::Empty, "Please enter your e-mail address.");
        return "";
    }
    // The same test as in EmailKey; change both together, or one would accept an address that the
    // other refuses.
    if (v.size() < 6 || v.size() > 100 || !std::regex_match(v, EmailRegex())) {
        pOut.Field(Fields::EmailAddress, Indication::BadCharacters, "Please enter a valid e-mail address.");
        return "";
    }
    if (auto suggestion = pSuggest ? EmailTypoSuggestion(v) : std::nullopt) {
        pOut.Email(Fields::EmailAddress, Indication::InvalidDomain, "Did you mean " + *suggestion + "?");
        pOut.SuggestEmail(*suggestion);
        return "";
    }
    return ToLower(v);
}

// The password is not trimmed, since spaces at its ends are part of it. The limits count bytes, so
// a letter outside ASCII counts as more than one.
void CheckPassword(const std::string& pPassword, Validation& pOut) {
    if (pPassword.empty())
        pOut.Field(Fields::Password, Indication::Empty, "Please enter a password.");
    else if (pPassword.size() < 6)
        pOut.Field(Fields::Password, Indication::TooShort, "Your password must have at least 6 characters.");
    else if (pPassword.size() > 128)
        pOut.Field(Fields::Password, Indication::TooLong, "Your password must have at most 128 characters.");
}

void CheckTitle(const std::string& pTitle, Validation& pOut) {
    if (Trim(pTitle).empty())
        pOut.Field(Fields::Title, Indication::Empty, "Please choose a title.");
    else if (!IsTitle(Trim(pTitle)))
        pOut.Field(Fields::Title, Indication::BadCharacters, "Please choose Mr., Ms. or Mrs.");
}

// Each field has its own chain of tests, so one call can report all five fields, each with its
// first problem. Whether the zip code fits the state is not tested here; ZipMatchesState does
// that.
void CheckAddressFields(const Address& pAddress, Validation& pOut) {
    std::string line1 = Trim(pAddress.AddressLine1), line2 = Trim(pAddress.AddressLine2);
    std::string city = Trim(pAddress.City), state = ToUpper(Trim(pAddress.State)),
                zip = Trim(pAddress.ZipCode);
    if (line1.empty())
        pOut.Field(Fields::AddressLine1, Indication::Empty, "Please enter your street address.");
    else if (line1.size() < 2)
        pOut.Field(Fields::AddressLine1, Indication::TooShort,
                   "Your street address must have at least 2 characters.");
    else if (line1.size() > 60)
        pOut.Field(Fields::AddressLine1, Indication::TooLong,
                   "Your street address must have at most 60 characters.");
    else if (!std::regex_match(line1, Address1Regex()))
        pOut.Field(Fields::AddressLine1, Indication::BadCharacters,
                   "Your street address may contain letters, digits, spaces and . - # / only.");
    // The second line is optional: empty text gives no finding, and there is no minimum length.
    if (line2.size() > 60)
        pOut.Field(Fields::AddressLine2, Indication::TooLong,
                   "The second address line must have at most 60 characters.");
    else if (!line2.empty() && !std::regex_match(line2, Address2Regex()))
        pOut.Field(Fields::AddressLine2, Indication::BadCharacters,
                   "The second address line may contain letters, digits, spaces and . - # only.");
    if (city.empty())
        pOut.Field(Fields::City, Indication::Empty, "Please enter your city.");
    else if (city.size() < 2)
        pOut.Field(Fields::City, Indication::TooShort, "Your city must have at least 2 characters.");
    else if (city.size() > 40)
        pOut.Field(Fields::City, Indication::TooLong, "Your city must have at most 40 characters.");
    else if (!std::regex_match(city, CityRegex()))
        pOut.Field(Fields::City, Indication::BadCharacters,
                   "Your city may contain letters, spaces, periods and hyphens only.");
    if (state.empty())
        pOut.Field(Fields::State, Indication::Empty, "Please choose your state.");
    else if (!IsStateCode(state))
        pOut.Field(Fields::State, Indication::BadCharacters, "Please choose a state from the list.");
    if (zip.empty())
        pOut.Field(Fields::ZipCode, Indication::Empty, "Please enter your zip code.");
    else if (!std::regex_match(zip, ZipRegex()))
        pOut.Field(Fields::ZipCode, Indication::BadCharacters, "Please enter a 5-digit zip code.");
}

std::string CheckDateOfBirth(const std::string& pDob, const std::string& pToday, Validation& pOut) {
    int m = 0, d = 0, y = 0;
    char tail = 0;
    if (pDob.empty()) {
        pOut.Field(Fields::DateOfBirth, Indication::Empty, "Please enter your date of birth.");
        return "";
    }
    // The length and the slash positions force two-digit months and days, so "1/2/1990" is
    // refused. The trailing %c catches leftovers: in "01/02/199x" it reads the x, the count
    // becomes 4 and the date fails.
    if (pDob.size() != 10 || std::sscanf(pDob.c_str(), "%2d/%2d/%4d%c", &m, &d, &y, &tail) != 3 ||
        pDob[2] != '/' || pDob[5] != '/') {
        pOut.Field(Fields::DateOfBirth, Indication::InvalidDate,
                   "Please enter your date of birth as MM/DD/YYYY.");
        return "";
    }
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The range of m is tested before days[m - 1] is read, which keeps the index inside the table.
    // February has 29 days there, and the leap test then refuses the 29th in years such as 1900,
    // while 2000 passes.
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > days[m - 1] || (m == 2 && d == 29 && !leap)) {
        pOut.Field(Fields::DateOfBirth, Indication::InvalidDate, "Please enter a valid date of birth.");
        return "";
    }
    char iso[48];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", y, m, d);
    // pToday must be "yyyy-MM-dd"; std::stoi throws if the year is not a number.
    int ty = std::stoi(pToday.substr(0, 4));
    // The latest birth date that is old enough: today "2024-03-10" gives "2006-03-10", so someone
    // born on that day passes and someone born a day later does not. On 29 February the result may
    // be no real date, but it still compares correctly as text.
    std::string adult = std::to_string(ty - 18) + pToday.substr(4);
    // Zero-padded ISO dates sort as text in date order. This test comes before the age test, which
    // a future date would fail as well, with the wrong message.
    if (std::string(iso) > pToday) {
        pOut.Field(Fields::DateOfBirth, Indication::InvalidDate,
                   "Your date of birth cannot be in the future.");
        return "";
    }
    if (std::string(iso) > adult) {
        pOut.Field(Fields::DateOfBirth, Indication::NotEligible,
                   "You must be 18 or older to enter sweepstakes.");
        return "";
    }
    return iso;
}

std::optional<std::string> EmailTypoSuggestion(const std::string& pEmail) {
    static const char* DOMAINS[] = {"gmail.com", "yahoo.com",   "hotmail.com", "outlook.com", "icloud.com",
                                    "aol.com",   "comcast.net", "msn.com",     "live.com",    "att.net"};
    auto at = pEmail.rfind('@');
    if (at == std::string::npos) return std::nullopt;
    std::string domain = ToLower(pEmail.substr(at + 1));
    // A listed domain is accepted at once and never compared with its neighbours in the list.
    for (const char* known : DOMAINS)
        if (domain == known) return std::nullopt;
    const char* best = nullptr;
    for (const char* known : DOMAINS) {
        std::string k = known;
        // "gmial.com" is one swap from "gmail.com", so it is corrected. Two slips need a known
        // domain of 9 or more characters; for one as short as "aol.com" they would catch too many
        // unrelated domains. The first match in list order wins.
        int dist = Distance(domain, k);
        // One slip (or two in a long domain), or a missing/extra top-level letter ("gmail.co").
        if (dist == 1 || (dist == 2 && k.size() >= 9) ||
            (StartsWith(k, domain) && domain.size() + 1 == k.size())) {
            best = known;
            break;
        }
    }
    if (!best) return std::nullopt;
    // Only the domain is replaced; the part before the '@' keeps its case as typed.
    return pEmail.substr(0, at + 1) + best;
}

Address NormalizeAddress(const Address& pAddress) {
    // Keys are whole upper-case words without a final period or comma, the form in which the
    // lambda below looks them up.
    static const std::map<std::string, std::string> WORDS = {
        {"STREET", "ST"},     {"STR", "ST"},       {"AVENUE", "AVE"},     {"AV", "AVE"},
        {"ROAD", "RD"},       {"DRIVE", "DR"},     {"BOULEVARD", "BLVD"}, {"LANE", "LN"},
        {"COURT", "CT"},      {"PLACE", "PL"},     {"TERRACE", "TER"},    {"CIRCLE", "CIR"},
        {"HIGHWAY", "HWY"},   {"PARKWAY", "PKWY"}, {"SQUARE", "SQ"},      {"TRAIL", "TRL"},
        {"APARTMENT", "APT"}, {"SUITE", "STE"},    {"BUILDING", "BLDG"},  {"FLOOR", "FL"},
        {"UNIT", "UNIT"},     {"NORTH", "N"},      {"SOUTH", "S"},        {"EAST", "E"},
        {"WEST", "W"},        {"NORTHEAST", "NE"}, {"NORTHWEST", "NW"},   {"SOUTHEAST", "SE"},
        {"SOUTHWEST", "SW"},  {"MOUNT", "MT"},     {"FORT", "FT"},        {"SAINT", "ST"}};
    auto line = [&](const std::string& s, bool pWords) {
        std::string out;
        for (auto& word : Split(ToUpper(Trim(s)), ' ')) {
            // Repeated spaces give empty pieces; skipping them leaves single spaces. "12  North
            // Main Street," becomes "12 N MAIN ST", the comma being removed before the lookup.
            if (word.empty()) continue;
            while (word.size() > 1 && (word.back() == '.' || word.back() == ',')) word.pop_back();
            if (pWords) {
                auto it = WORDS.find(word);
                if (it != WORDS.end()) word = it->second;
            }
            if (!out.empty()) out += ' ';
            out += word;
        }
        return out;
    };
    // Starts from a copy so that other members of the address are kept.
    Address a = pAddress;
    a.AddressLine1 = line(pAddress.AddressLine1, true);
    a.AddressLine2 = line(pAddress.AddressLine2, true);
    // City words are not abbreviated: "Fort Worth" becomes "FORT WORTH", not "FT WORTH".
    a.City = line(pAddress.City, false);
    a.State = ToUpper(Trim(pAddress.State));
    a.ZipCode = Trim(pAddress.ZipCode);
    return a;
}

bool IsStateCode(const std::string& pState) {
    // Compares exactly, so the caller has to trim and upper-case the code first, as
    // CheckAddressFields does.
    return std::any_of(std::begin(STATES), std::end(STATES), [&](const char* s) { return pState == s; });
}

bool ZipMatchesState(const std::string& pZip, const std::string& pState) {
    if (!std::regex_match(pZip, ZipRegex())) return false;
    int zone = ZipZone(pState);
    // The pattern has ensured that the first character is a digit. "10001" fits NY, zone 1, and
    // "90210" does not; a state without a zone accepts any zip.
    return zone < 0 || pZip[0] - '0' == zone;
}

bool IsTitle(const std::string& pTitle) {
    // Case and the period count: "mr." and "Mr" are both refused.
    return pTitle == "Mr." || pTitle == "Ms." || pTitle == "Mrs.";
}

}  // namespace QelServer
