/*
 * Checks for a JSON object; malformed text yields false without throwing.
 */
#include <nlohmann/json.hpp>

#include "server/Util.h"

namespace QelServer {

bool IsJsonObject(std::string_view s) {
    auto json = nlohmann::json::parse(s.begin(), s.end(), nullptr, false);
    return json.is_object();
}

}  // namespace QelServer
