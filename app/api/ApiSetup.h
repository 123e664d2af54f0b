#pragma once
// The service's addresses and client credentials for this run: the data folder's Data/Api.json,
// overridden by the run's settings (--set api.baseUrl=... and so on), with the client
// credentials read from the local service's client.json when api.clientFile names it.
#include <string>
#include <utility>
#include <vector>

namespace Obrin::QELWorld {

// Declares the api.* and connection.* settings (safe to call more than once).
void DeclareApiSettings();
// Fills ApiConstants, trusts the CA file of the service for web requests and sets the
// connectivity check address. False with a message (never a secret) when Data/Api.json is
// malformed, the client file cannot be read or the CA file does not exist; a set whose values
// lack their form is only warned about, so that the app still runs without a service.
bool ApplyApiSettings(std::string* pError);
// The settings that point the app at a local service listening on pUrl (the API, image and
// promotion addresses) with its data folder pDataDir (its CA and client file); either may be
// empty, and then gives nothing.
std::vector<std::pair<std::string, std::string>> ServiceSettings(const std::string& pUrl, const std::string& pDataDir);
// The same as "key=value" texts for --set.
std::vector<std::string> ServiceSettingAssignments(const std::string& pUrl, const std::string& pDataDir);

}  // namespace Obrin::QELWorld
