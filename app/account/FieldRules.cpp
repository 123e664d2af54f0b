/*
 * Decides whether a form field's text is acceptable through two independent checks, each a switch
 * over the rule code. The pattern check picks one of a set of regular expressions compiled
 * together on first use; the length check picks a minimum and compares it with the text's UTF-16
 * length. A text can pass one and fail the other: an empty first name matches its pattern but is
 * too short.
 */
#include "app/account/FieldRules.h"

#include <regex>
#include <vector>

#include "engine/ui/Utf8.h"

namespace Obrin::QELWorld {

namespace {

using FieldRuleCode = AccountConstants::FieldCode;
using FieldRulesInfo = RegistrationValidationInfo;

// The values index the compiled list, so a new entry needs its source at the same position in
// FieldRulesPattern.
enum class FieldPattern { Name, Address1, Address2, City, ZipCode, Email, Date, ScreenName, SmsCode };

// Compiled once for the whole run, in FieldPattern's order.
const std::regex& FieldRulesPattern(FieldPattern pPattern) {
    // All the patterns compile on the first call, so a malformed one throws std::regex_error then,
    // whichever field is being checked.
    static const std::vector<std::regex> COMPILED = [] {
        const char* sources[] = {
            FieldRulesInfo::NAME_REGEX, FieldRulesInfo::ADDRESS_1_REGEX,   FieldRulesInfo::ADDRESS_2_REGEX,
            FieldRulesInfo::CITY_REGEX, FieldRulesInfo::ZIPCODE_REGEX,     FieldRulesInfo::EMAIL_REGEX,
            FieldRulesInfo::DATE_REGEX, FieldRulesInfo::SCREEN_NAME_REGEX, FieldRulesInfo::SMS_CODE_REGEX};
        std::vector<std::regex> compiled;
        for (const char* source : sources)
            compiled.emplace_back(source, std::regex::ECMAScript | std::regex::optimize);
        return compiled;
    }();
    return COMPILED[static_cast<size_t>(pPattern)];
}

// Unanchored patterns find their match anywhere (search); anchored ones span the text either way.
bool FieldRulesMatches(FieldPattern pPattern, const std::string& pText) {
    // The limit counts bytes, not characters, and is tested before the matcher sees the text.
    if (pText.size() > FieldRulesInfo::MAX_PATTERN_INPUT_BYTES) return false;
    return std::regex_search(pText, FieldRulesPattern(pPattern));
}

}  // namespace

bool Utilies::FieldMatchesRegex(FieldRuleCode pCode, const std::string& pString) {
    switch (pCode) {
        // These codes have no pattern, so any text passes here; for a new password the minimum
        // length is the rule that remains.
        case FieldRuleCode::TI:
        case FieldRuleCode::ST:
        case FieldRuleCode::PW:
        case FieldRuleCode::CP:
        case FieldRuleCode::OP:
        case FieldRuleCode::NP:
        case FieldRuleCode::CN:
        case FieldRuleCode::MI:
        case FieldRuleCode::MN:
            return true;
        case FieldRuleCode::FN:
        case FieldRuleCode::LN:
            return FieldRulesMatches(FieldPattern::Name, pString);
        case FieldRuleCode::A1:
            return FieldRulesMatches(FieldPattern::Address1, pString);
        case FieldRuleCode::A2:
            // The pattern needs at least one character, so the empty optional line has to be let
            // through separately.
            return pString.empty() || FieldRulesMatches(FieldPattern::Address2, pString);
        case FieldRuleCode::CI:
            return FieldRulesMatches(FieldPattern::City, pString);
        case FieldRuleCode::ZI:
            // The pattern has no anchors, so five digits in a row anywhere are enough:
            // "12345-6789" passes.
            return FieldRulesMatches(FieldPattern::ZipCode, pString);
        case FieldRuleCode::EM:
        case FieldRuleCode::CE:
            return FieldRulesMatches(FieldPattern::Email, pString);
        case FieldRuleCode::DB:
        case FieldRuleCode::DM:
            return FieldRulesMatches(FieldPattern::Date, pString);
        case FieldRuleCode::SN:
        // NM shares the screen name's pattern, which also matches an empty text, but has no
        // minimum length below, so an empty NM passes both checks.
        case FieldRuleCode::NM:
            return FieldRulesMatches(FieldPattern::ScreenName, pString);
        case FieldRuleCode::SC:
            return FieldRulesMatches(FieldPattern::SmsCode, pString);
        case FieldRuleCode::GE:
        case FieldRuleCode::CY:
            return false;
    }
    // Reached only with a value that is no enumerator, which the cast in RuleOf can produce.
    return false;
}

bool Utilies::FieldMatchesMininumLength(FieldRuleCode pCode, const std::string& pString) {
    size_t least = 0;
    switch (pCode) {
        case FieldRuleCode::FN:
        case FieldRuleCode::LN:
            least = FieldRulesInfo::NAME_MIN_LENGTH;
            break;
        case FieldRuleCode::A1:
            least = FieldRulesInfo::ADDRESS_1_MIN_LENGTH;
            break;
        case FieldRuleCode::CI:
            least = FieldRulesInfo::CITY_MIN_LENGTH;
            break;
        case FieldRuleCode::EM:
            least = FieldRulesInfo::EMAIL_MIN_LENGTH;
            break;
        // Only PW and NP have a password minimum; the codes CP, CN and OP pass at any length.
        case FieldRuleCode::PW:
        case FieldRuleCode::NP:
            least = FieldRulesInfo::PASSWORD_MIN_LENGTH;
            break;
        case FieldRuleCode::SN:
            least = FieldRulesInfo::SCREEN_NAME_MIN_LENGTH;
            break;
        case FieldRuleCode::TI:
        case FieldRuleCode::A2:
        case FieldRuleCode::ST:
        case FieldRuleCode::ZI:
        case FieldRuleCode::CE:
        case FieldRuleCode::CP:
        case FieldRuleCode::DB:
        case FieldRuleCode::OP:
        case FieldRuleCode::CN:
        case FieldRuleCode::DM:
        case FieldRuleCode::MI:
        case FieldRuleCode::MN:
        case FieldRuleCode::SC:
        case FieldRuleCode::NM:
            return true;
        case FieldRuleCode::GE:
        case FieldRuleCode::CY:
        default:
            return false;
    }
    // Three emoji above U+FFFF count as 6 units and meet a minimum of 6, although they are 3 code
    // points and 12 bytes.
    return Utf16Length(pString) >= least;
}

size_t Utilies::Utf16Length(const std::string& pUtf8) {
    size_t units = 0;
    // Decode moves pos past the character it read; the loop has no other step that advances it.
    for (size_t pos = 0; pos < pUtf8.size();) units += Engine::Utf8::Decode(pUtf8, pos) > 0xFFFF ? 2 : 1;
    return units;
}

}  // namespace Obrin::QELWorld
