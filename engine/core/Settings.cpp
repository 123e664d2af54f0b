/*
 * Keeps declared settings and the override values given for them. Declare records a key's kind,
 * choices and help, and the caller may then add bounds; Set checks a value against that
 * declaration and stores it as text. The typed getters parse the stored text again with the same
 * helpers Set used, so both agree on what is valid. A key must be declared before it is set, and
 * one without an override reads as nullopt.
 */
#include "engine/core/Settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Engine {

Settings& Settings::Instance() {
    static Settings settings;
    return settings;
}

Settings::Declaration& Settings::Declare(const std::string& pKey, Kind pKind, std::string pHelp,
                                         std::vector<std::string> pChoices) {
    Declaration& declaration = _declared[pKey];
    // Clears what an earlier declaration left, bounds included, which the lines below would not
    // overwrite. A value already stored for the key is kept.
    declaration = Declaration{};
    declaration.kind = pKind;
    declaration.choices = std::move(pChoices);
    declaration.help = std::move(pHelp);
    return declaration;
}

namespace {
bool ParseBool(const std::string& pText, bool* pOut) {
    // The comma operator assigns first and then returns true. Matching is case-sensitive, so
    // "True" is refused, and *pOut is untouched on failure.
    if (pText == "true" || pText == "1" || pText == "on" || pText == "yes") return *pOut = true, true;
    if (pText == "false" || pText == "0" || pText == "off" || pText == "no") return *pOut = false, true;
    return false;
}
// strtol and strtod skip leading blanks and accept a leading '+'; a setting is written plainly.
bool StartsPlainly(const std::string& pText) {
    // Empty text must be refused here: the number parsers would stop at once on its terminator and
    // take it for a fully read 0. The cast is needed because isspace is undefined for negative
    // char values.
    return !pText.empty() && !std::isspace(static_cast<unsigned char>(pText[0])) && pText[0] != '+';
}
// A finite number written in full; NaN and the infinities are no numbers here, and a value past
// the largest double (1e999) comes out of strtod as an infinity.
bool ParseFloat(const std::string& pText, double* pOut) {
    if (!StartsPlainly(pText)) return false;
    char* end = nullptr;
    double v = std::strtod(pText.c_str(), &end);
    // end must have reached the terminator, so trailing text as in "5px" is refused.
    if (*end != '\0' || !std::isfinite(v)) return false;
    *pOut = v;
    return true;
}
// Decimal digits that fit an int.
bool ParseInt(const std::string& pText, int* pOut) {
    if (!StartsPlainly(pText)) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    long long v = std::strtoll(pText.c_str(), &end, 10);
    // Parsing as long long leaves room to see values just past an int: 3000000000 is read
    // correctly and then refused by the INT_MAX test.
    if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    *pOut = static_cast<int>(v);
    return true;
}
// What a refused whole number should have been: a number beyond an int's range is told so
// rather than called misspelt.
std::string WholeNumberExpected(const std::string& pText) {
    double v;
    // "3000000000" gets the range message, while "2.5" and "abc" get the plain one below.
    if (ParseFloat(pText, &v) && (v < INT_MIN || v > INT_MAX))
        return "a whole number from " + std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX);
    return "a whole number";
}
std::string Number(double pValue) {
    char text[32];
    // Drops trailing zeros and hides binary rounding in messages: 10 prints as "10" and 0.1 as
    // "0.1".
    std::snprintf(text, sizeof text, "%.15g", pValue);
    return text;
}
}  // namespace

std::string Settings::Declaration::RangeText() const {
    if (min && max) return "from " + Number(*min) + " to " + Number(*max);
    if (min) return "at least " + Number(*min);
    if (max) return "at most " + Number(*max);
    return "";
}

bool Settings::ApplyAssignment(const std::string& pAssignment, std::string* pError) {
    size_t eq = pAssignment.find('=');
    // A missing '=' and an empty key are refused; an empty value goes on to Set, which accepts it
    // for Text.
    if (eq == std::string::npos || eq == 0) {
        if (pError) *pError = "--set expects KEY=VALUE, got '" + pAssignment + "'";
        return false;
    }
    // Splits at the first '=', so the value may contain more of them: "a=b=c" sets a to "b=c".
    return Set(pAssignment.substr(0, eq), pAssignment.substr(eq + 1), pError);
}

bool Settings::Set(const std::string& pKey, const std::string& pValue, std::string* pError) {
    auto it = _declared.find(pKey);
    if (it == _declared.end()) {
        if (pError) *pError = "unknown setting '" + pKey + "' (see --help for the list)";
        return false;
    }
    const Declaration& d = it->second;
    bool ok = true;
    std::string expected;
    // Filled for a valid Int or Float alone, so the bounds check below passes over the other
    // kinds.
    std::optional<double> number;
    switch (d.kind) {
        case Kind::Text:
            break;
        case Kind::Bool: {
            bool b;
            ok = ParseBool(pValue, &b);
            expected = "true or false";
            break;
        }
        case Kind::Int: {
            int v;
            ok = ParseInt(pValue, &v);
            if (ok) number = v;
            expected = WholeNumberExpected(pValue);
            break;
        }
        case Kind::Float: {
            double v;
            ok = ParseFloat(pValue, &v);
            if (ok) number = v;
            expected = "a finite number";
            break;
        }
        case Kind::Choice: {
            ok = std::find(d.choices.begin(), d.choices.end(), pValue) != d.choices.end();
            // Builds the list for the message, such as "one of low, mid, high".
            for (size_t i = 0; i < d.choices.size(); ++i) expected += (i ? ", " : "one of ") + d.choices[i];
            break;
        }
    }
    // Bounds are inclusive: with a minimum of 0, the value 0 passes and -1 fails. The expected
    // text is then replaced so that the message states the range.
    if (ok && number && ((d.min && *number < *d.min) || (d.max && *number > *d.max))) {
        ok = false;
        expected = (d.kind == Kind::Int ? "a whole number " : "a number ") + d.RangeText();
    }
    if (!ok) {
        if (pError) *pError = "bad value '" + pValue + "' for setting '" + pKey + "': expected " + expected;
        return false;
    }
    // Reached after every check has passed, so a refused value leaves an earlier override in
    // place.
    _values[pKey] = pValue;
    return true;
}

std::optional<std::string> Settings::Text(const std::string& pKey) const {
    auto it = _values.find(pKey);
    if (it == _values.end()) return std::nullopt;
    return it->second;
}

std::optional<bool> Settings::Bool(const std::string& pKey) const {
    auto text = Text(pKey);
    bool b;
    // Goes by the stored text and not the declared kind: an Int override of "1" reads as true
    // here, and "3" as nullopt.
    if (!text || !ParseBool(*text, &b)) return std::nullopt;
    return b;
}

std::optional<int> Settings::Int(const std::string& pKey) const {
    auto text = Text(pKey);
    int v;
    if (!text || !ParseInt(*text, &v)) return std::nullopt;
    return v;
}

std::optional<double> Settings::Float(const std::string& pKey) const {
    auto text = Text(pKey);
    double v;
    // Whole numbers parse here too, so an Int override can also be read as a double.
    if (!text || !ParseFloat(*text, &v)) return std::nullopt;
    return v;
}

}  // namespace Engine
