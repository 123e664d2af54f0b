#pragma once
// Finds the links of the service's mail outbox page.
#include <string>
#include <vector>

namespace QelServerTest {

// The paths (with their query) of every link below pPrefix ("/email/verify") in the outbox page.
inline std::vector<std::string> OutboxLinks(const std::string& pHtml, const std::string& pPrefix) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = pHtml.find("href=\"", at)) != std::string::npos) {
        at += 6;
        size_t end = pHtml.find('"', at);
        std::string link = pHtml.substr(at, end - at);
        size_t path = link.find(pPrefix + "?");
        if (path != std::string::npos && link.find("://") < path) out.push_back(link.substr(path));
        at = end;
    }
    return out;
}

}  // namespace QelServerTest
