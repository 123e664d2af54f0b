#include "engine/core/Settings.h"

#include <algorithm>
#include <cstdlib>

namespace Engine {

Settings& Settings::Instance() {
    static Settings settings;
    return settings;
}

void Settings::Declare(const std::string& pKey, Kind pKind, std::string pHelp, std::vector<std::string> pChoices) {
    _declared[pKey] = Declaration{pKind, std::move(pChoices), std::move(pHelp)};
}

namespace {
bool ParseBool(const std::string& pText, bool* pOut) {
    if (pText == "true" || pText == "1" || pText == "on" || pText == "yes") return *pOut = true, true;
    if (pText == "false" || pText == "0" || pText == "off" || pText == "no") return *pOut = false, true;
    return false;
}
bool ParseInt(const std::string& pText, long* pOut) {
    if (pText.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(pText.c_str(), &end, 10);
    if (*end != '\0') return false;
    *pOut = v;
    return true;
}
bool ParseFloat(const std::string& pText, double* pOut) {
    if (pText.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(pText.c_str(), &end);
    if (*end != '\0') return false;
    *pOut = v;
    return true;
}
}  // namespace

bool Settings::ApplyAssignment(const std::string& pAssignment, std::string* pError) {
    size_t eq = pAssignment.find('=');
    if (eq == std::string::npos || eq == 0) {
        if (pError) *pError = "--set expects KEY=VALUE, got '" + pAssignment + "'";
        return false;
    }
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
    switch (d.kind) {
        case Kind::Text: break;
        case Kind::Bool: {
            bool b;
            ok = ParseBool(pValue, &b);
            expected = "true or false";
            break;
        }
        case Kind::Int: {
            long v;
            ok = ParseInt(pValue, &v);
            expected = "a whole number";
            break;
        }
        case Kind::Float: {
            double v;
            ok = ParseFloat(pValue, &v);
            expected = "a number";
            break;
        }
        case Kind::Choice: {
            ok = std::find(d.choices.begin(), d.choices.end(), pValue) != d.choices.end();
            for (size_t i = 0; i < d.choices.size(); ++i) expected += (i ? ", " : "one of ") + d.choices[i];
            break;
        }
    }
    if (!ok) {
        if (pError) *pError = "bad value '" + pValue + "' for setting '" + pKey + "': expected " + expected;
        return false;
    }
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
    if (!text || !ParseBool(*text, &b)) return std::nullopt;
    return b;
}

std::optional<int> Settings::Int(const std::string& pKey) const {
    auto text = Text(pKey);
    long v;
    if (!text || !ParseInt(*text, &v)) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<double> Settings::Float(const std::string& pKey) const {
    auto text = Text(pKey);
    double v;
    if (!text || !ParseFloat(*text, &v)) return std::nullopt;
    return v;
}

}  // namespace Engine
