#include "server/Settings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace QelServer {

Settings::Settings() {
    _values = {
        {"token.expiresIn", "3600"},                 // access token lifetime, seconds
        {"auth.ticketLifetime", "1200"},             // auth ticket lifetime, seconds
        {"auth.requireEmailVerification", "false"},  // new sign-ups must verify their e-mail
        {"login.slowdownAfter", "3"},                // failed sign-ins per e-mail before slowing down
        {"login.delayMs", "1000"},                   // first delay; doubles per further failure
        {"login.maxDelayMs", "8000"},
        {"login.forgetAfterSeconds", "900"},  // failures older than this are forgotten
        {"game.multiplier", "2"},             // the multiplier d of game init
        {"game.roundLifetime", "3600"},       // seconds a security token stays valid
        {"game.dayOffsetMinutes", "-300"},    // the game day changes at midnight UTC-5
        {"bank.maxCredit", "1000"},           // largest credit or debit of one tokenbank call
        // Members may credit and debit their own bank (the testers' debug menu): test runs only.
        {"bank.clientCredit", "false"},
        {"http.bodyLimit", "65536"},          // bytes
        {"http.threads", "16"},
        {"http.keepAliveSeconds", "5"},
        {"http.requestSeconds", "10"},      // from a request's first byte to the end of its body
        {"http.maxConnections", "10000"},   // past it the longest idle connection is closed
        {"mail.linkLifetime", "86400"},  // seconds a mailed link stays valid
        {"server.publicUrl", ""},        // "" = the listening address
        {"config.android.minVersion", "1.0.0"},
        {"config.android.url", "https://play.google.com/store/apps/details?id=com.obrin.qelworld"},
        {"config.ios.minVersion", "1.0.0"},
        {"config.ios.url", "https://apps.apple.com/app/qel-world/id1000000000"},
        {"app.versionMinimum", "1.0.0"},
        {"app.versionRecommended", "1.0.0"},
        {"app.androidVersionMinimum", "1.0.0"},
        {"app.androidVersionRecommended", "1.0.0"},
    };
}

bool Settings::Set(const std::string& pKey, const std::string& pValue, std::string* pError) {
    auto it = _values.find(pKey);
    if (it == _values.end()) {
        if (pError) *pError = "unknown setting \"" + pKey + "\"";
        return false;
    }
    it->second = pValue;
    return true;
}

bool Settings::Assign(const std::string& pAssignment, std::string* pError) {
    auto eq = pAssignment.find('=');
    if (eq == std::string::npos) {
        if (pError) *pError = "expected key=value, got \"" + pAssignment + "\"";
        return false;
    }
    return Set(pAssignment.substr(0, eq), pAssignment.substr(eq + 1), pError);
}

bool Settings::LoadFile(const std::string& pPath, std::string* pError) {
    std::ifstream in(pPath);
    if (!in) return true;  // no file: defaults
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto json = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (!json.is_object()) {
        if (pError) *pError = pPath + " is not a JSON object";
        return false;
    }
    for (auto& [key, value] : json.items()) {
        std::string text = value.is_string() ? value.get<std::string>() : value.dump();
        if (!Set(key, text, pError)) return false;
    }
    return true;
}

std::string Settings::Text(const std::string& pKey) const {
    auto it = _values.find(pKey);
    return it == _values.end() ? std::string() : it->second;
}

long long Settings::Int(const std::string& pKey) const {
    try {
        return std::stoll(Text(pKey));
    } catch (...) {
        return 0;
    }
}

bool Settings::Bool(const std::string& pKey) const {
    auto v = Text(pKey);
    return v == "true" || v == "1" || v == "yes" || v == "on";
}

}  // namespace QelServer
