#pragma once
// Plain request and reply of the service's handlers, so that only HttpServer.cpp needs httplib.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QelServer {

using TextPairs = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string Method;  // "GET", "POST", ...
    std::string Path;    // decoded, without the query
    std::string Body;
    std::string RemoteAddr;
    TextPairs Headers;  // names in lower case
    TextPairs Query;    // decoded query parameters

    // The first header of that name (any case), or "".
    std::string Header(std::string_view pName) const;
    // The first query parameter of that name, or "".
    std::string Param(std::string_view pName) const;
    bool HasParam(std::string_view pName) const;
    bool FromLoopback() const;
};

struct HttpResponse {
    int Status = 200;
    std::string ContentType = "application/json";
    std::string Body;
    // When set, sent instead of Body: a cached reply goes out without a copy per request.
    std::shared_ptr<const std::string> SharedBody;
    TextPairs Headers;  // passed through as they are (a handler's Content-Encoding included)

    const std::string& Payload() const { return SharedBody ? *SharedBody : Body; }
};

// Decodes an application/x-www-form-urlencoded text (also a query string).
TextPairs ParseForm(std::string_view pText);
std::string UrlDecode(std::string_view pText, bool pPlusIsSpace);

}  // namespace QelServer
