/*
 * Builds the service configuration of a run in layers and hands it to the parts that use it.
 * ApplyApiSettings reads the data file, lays the run's settings over it, then the client file,
 * checks the result and only then passes it to ApiConstants and ConnectionManager. ServiceSettings
 * works the other way round, producing the settings that point a run at a local service.
 * DeclareApiSettings registers the keys that both of them use.
 */
#include "app/api/ApiSetup.h"

#include <algorithm>
#include <filesystem>

#include "app/messages/ApiConstants.h"
#include "app/net/ConnectionManager.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/net/WebRequestSystem.h"

namespace Obrin::QELWorld {

namespace {

constexpr const char* API_KEYS[] = {"api.baseUrl",      "api.imageUrl", "api.promoUrl",     "api.clientId",
                                    "api.clientSecret", "api.caFile",   "api.doNotSellUrl", "api.clientFile"};
constexpr const char* CHECK_URL_KEY = "connection.checkUrl";

// The host of a plain-HTTP address ("" for any other scheme).
std::string PlainHttpHost(const std::string& pUrl) {
    constexpr std::string_view scheme = "http://";
    if (pUrl.compare(0, scheme.size(), scheme) != 0) return "";
    std::string rest = pUrl.substr(scheme.size());
    if (!rest.empty() && rest[0] == '[') return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find_first_of(":/?#"));
}

bool IsLoopbackHost(const std::string& pHost) {
    if (pHost == "localhost" || pHost == "[::1]") return true;
    // 127.0.0.0/8 written as a dotted quad, not a name that merely starts with it.
    return pHost.rfind("127.", 0) == 0 && pHost.find_first_not_of("0123456789.") == std::string::npos &&
           std::count(pHost.begin(), pHost.end(), '.') == 3;
}

// Member credentials and tickets travel to these addresses, so plain HTTP is only allowed to
// this machine's loopback (the local service started with --no-tls), with a warning.
bool CheckPlainHttp(const ApiSettings& pSettings, std::string* pError) {
    const std::pair<const char*, const std::string*> addresses[] = {
        {"api.baseUrl", &pSettings.BaseUrl}, {"api.promoUrl", &pSettings.PromoUrl}};
    for (const auto& [key, url] : addresses) {
        std::string host = PlainHttpHost(*url);
        if (host.empty() && url->rfind("http://", 0) != 0) continue;
        if (!IsLoopbackHost(host)) {
            if (pError)
                *pError = std::string(key) + " is a plain-HTTP address on '" + host +
                          "': sign-in would cross the network unencrypted; use https://";
            return false;
        }
        Engine::Log::Warning(std::string("[ApiSettings] ") + key + " is plain HTTP on the loopback '" + host +
                             "': nothing is encrypted");
    }
    return true;
}

}  // namespace

void DeclareApiSettings() {
    using K = Engine::Settings::Kind;
    auto& s = Engine::Settings::Instance();
    s.Declare("api.baseUrl", K::Text, "the member and game service's API base (ends in /)");
    s.Declare("api.imageUrl", K::Text, "base address of remote images");
    s.Declare("api.promoUrl", K::Text, "base address of the promotion lookup");
    s.Declare("api.clientId", K::Text, "client id for access tokens");
    s.Declare("api.clientSecret", K::Text, "client secret for access tokens");
    s.Declare("api.caFile", K::Text, "CA file that signs the service's certificate");
    s.Declare("api.doNotSellUrl", K::Text, "the opt-out page for the sale of personal data");
    s.Declare("api.clientFile", K::Text, "the local service's client.json (client id and secret)");
    s.Declare(CHECK_URL_KEY, K::Text, "address of the connectivity check (default: the API base's health)");
}

bool ApplyApiSettings(std::string* pError) {
    // Both sets come from the data file, but the run's settings and the client file change only
    // the production set. Without a data file both start from their defaults.
    ApiSettings production, test;
    if (Engine::Resources::Exists("Data/Api")) {
        std::string error;
        auto text = Engine::Resources::LoadText("Data/Api", &error);
        if (!text) {
            if (pError) *pError = error;
            return false;
        }
        if (!ApiSettings::ReadSets(*text, production, test, &error)) {
            if (pError) *pError = "Data/Api: " + error;
            return false;
        }
    }
    const auto& settings = Engine::Settings::Instance();
    // A key the run did not set keeps the value read from the data file.
    for (const char* key : API_KEYS)
        if (auto value = settings.Text(key)) production.Set(key, *value);
    // Runs after the overrides because api.clientFile may itself be one of them.
    if (!production.LoadClientFile(pError)) return false;
    // Checks the addresses as finally merged, and before Configure, so a refused address never
    // reaches ApiConstants.
    if (!CheckPlainHttp(production, pError)) return false;
    if (!production.CaFile.empty()) {
        std::error_code ec;
        // The error_code overload reports a path that cannot be examined as false instead of
        // throwing, so it ends in the same message.
        if (!std::filesystem::exists(production.CaFile, ec)) {
            if (pError) *pError = "the CA file does not exist: " + production.CaFile;
            return false;
        }
        Engine::WebRequestSystem::Default().SetCaFile(production.CaFile);
    }
    ApiConstants::Configure(production, test);
    std::string checkUrl = production.BaseUrl.empty() ? "" : production.BaseUrl + "health";
    ConnectionManager::SetCheckUrl(settings.TextOr(CHECK_URL_KEY, checkUrl));
    // Written before the log filter of the scene is set, so through the platform log itself.
    for (const std::string& problem : production.Validate()) Engine::Log::Warning("[ApiSettings] " + problem);
    return true;
}

std::vector<std::pair<std::string, std::string>> ServiceSettings(const std::string& pUrl, const std::string& pDataDir) {
    std::vector<std::pair<std::string, std::string>> settings;
    if (!pUrl.empty()) {
        std::string base = pUrl.back() == '/' ? pUrl : pUrl + '/';
        settings.insert(settings.end(),
                        {{"api.baseUrl", base}, {"api.imageUrl", base + "img/"}, {"api.promoUrl", base + "api/1.0/"}});
    }
    if (!pDataDir.empty()) {
        std::filesystem::path dir(pDataDir);
        settings.insert(settings.end(),
                        {{"api.caFile", (dir / "ca.pem").string()}, {"api.clientFile", (dir / "client.json").string()}});
    }
    return settings;
}

std::vector<std::string> ServiceSettingAssignments(const std::string& pUrl, const std::string& pDataDir) {
    std::vector<std::string> assignments;
    for (const auto& [key, value] : ServiceSettings(pUrl, pDataDir)) assignments.push_back(key + "=" + value);
    return assignments;
}

}  // namespace Obrin::QELWorld
