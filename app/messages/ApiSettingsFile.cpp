// Reading the address settings file and the local service's client credentials file.
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/messages/ApiConstants.h"

namespace Obrin::QELWorld {

namespace {

// Returns false so that a caller can record the reason and leave in one statement; pError may be
// null.
bool Fail(std::string* pError, std::string pText) {
    if (pError) *pError = std::move(pText);
    return false;
}

// Works on a copy that starts from pOut: settings not named keep their values, and a failure
// halfway leaves pOut untouched.
bool ReadSet(const nlohmann::json& pSet, const char* pName, ApiSettings& pOut, std::string* pError) {
    if (!pSet.is_object()) return Fail(pError, std::string("\"") + pName + "\" is not an object");
    ApiSettings copy = pOut;
    for (const auto& [key, value] : pSet.items()) {
        if (!value.is_string()) return Fail(pError, std::string(pName) + "." + key + " is not a text");
        if (!copy.Set(key, value.get_ref<const std::string&>()))
            return Fail(pError, std::string(pName) + ": unknown setting " + key);
    }
    pOut = std::move(copy);
    return true;
}

}  // namespace

bool ApiSettings::ReadSets(std::string_view pText, ApiSettings& pProduction, ApiSettings& pTest,
                           std::string* pError) {
    // The last argument turns exceptions off. Malformed text then gives a discarded value, which
    // is not an object and so takes the error path below.
    auto json = nlohmann::json::parse(pText.begin(), pText.end(), nullptr, false);
    if (!json.is_object()) return Fail(pError, "the settings file is not a JSON object");
    // Both sets are read into copies and stored only at the end, so an error in "test" also leaves
    // pProduction as it was.
    ApiSettings production = pProduction, test = pTest;
    if (json.contains("production") && !ReadSet(json["production"], "production", production, pError))
        return false;
    if (json.contains("test") && !ReadSet(json["test"], "test", test, pError)) return false;
    pProduction = std::move(production);
    pTest = std::move(test);
    return true;
}

bool ApiSettings::ApplyClientFile(std::string_view pText, std::string* pError) {
    auto json = nlohmann::json::parse(pText.begin(), pText.end(), nullptr, false);
    if (!json.is_object()) return Fail(pError, "the client file is not a JSON object");
    auto id = json.find("client_id");
    auto secret = json.find("client_secret");
    // The end() tests must stand before is_string(), since an end iterator may not be
    // dereferenced. Both members are checked before either is stored, so the id and secret change
    // together or not at all.
    if (id == json.end() || !id->is_string() || secret == json.end() || !secret->is_string())
        return Fail(pError, "the client file lacks client_id or client_secret");
    ClientId = id->get<std::string>();
    ClientSecret = secret->get<std::string>();
    return true;
}

// Call it once ClientFile has its final value. On success it overwrites any ClientId and
// ClientSecret set earlier; an empty file fails as not being a JSON object.
bool ApiSettings::LoadClientFile(std::string* pError) {
    if (ClientFile.empty()) return true;
    std::ifstream in(ClientFile, std::ios::binary);
    if (!in) return Fail(pError, "cannot read the client file " + ClientFile);
    std::stringstream text;
    text << in.rdbuf();
    return ApplyClientFile(text.str(), pError);
}

}  // namespace Obrin::QELWorld
