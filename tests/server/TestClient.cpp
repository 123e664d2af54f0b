/*
 * Sends the requests of the service tests and turns each answer into a plain Reply. The
 * constructor only stores the target; Send builds a new httplib client per call, with or without
 * TLS, picks the call by method name and copies the result out. A transport error or an
 * unsupported method name comes back as Status 0.
 */
#include "tests/server/TestClient.h"

#include <httplib.h>

#include <cctype>

namespace QelServerTest {

// Compares names without regard to case and returns the first match; an absent header and an empty
// one both give "".
std::string Reply::Header(const std::string& pName) const {
    auto lower = [](std::string s) {
        // The cast matters because tolower is undefined for negative char values.
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const auto& [k, v] : Headers)
        if (lower(k) == lower(pName)) return v;
    return "";
}

TestClient::TestClient(std::string pHost, int pPort, std::string pCaFile, bool pTls)
    : _host(std::move(pHost)), _ca(std::move(pCaFile)), _port(pPort), _tls(pTls) {}

TestClient::~TestClient() = default;

Reply TestClient::Send(const std::string& pMethod, const std::string& pPath, const std::string& pBody,
                       const HeaderList& pHeaders, const std::string& pContentType) {
    std::unique_ptr<httplib::ClientImpl> client;
    if (_tls) {
        auto ssl = std::make_unique<httplib::SSLClient>(_host, _port);
        ssl->set_ca_cert_path(_ca.c_str());
        ssl->enable_server_certificate_verification(true);
        client = std::move(ssl);
    } else {
        client = std::make_unique<httplib::ClientImpl>(_host, _port);
    }
    client->set_keep_alive(false);
    client->set_connection_timeout(10, 0);
    client->set_read_timeout(30, 0);
    httplib::Headers headers;
    for (const auto& [k, v] : pHeaders) headers.emplace(k, v);
    // Starts as an error, so a method matching no branch yields an empty Reply.
    httplib::Result result{nullptr, httplib::Error::Unknown};
    if (pMethod == "GET")
        result = client->Get(pPath, headers);
    else if (pMethod == "POST")
        result = client->Post(pPath, headers, pBody, pContentType);
    else if (pMethod == "PUT")
        result = client->Put(pPath, headers, pBody, pContentType);
    else if (pMethod == "PATCH")
        result = client->Patch(pPath, headers, pBody, pContentType);
    else if (pMethod == "DELETE")
        result = client->Delete(pPath, headers, pBody, pContentType);
    Reply reply;
    if (!result) return reply;
    reply.Status = result->status;
    reply.Body = result->body;
    reply.ContentType = result->get_header_value("Content-Type");
    for (const auto& [k, v] : result->headers) reply.Headers.emplace_back(k, v);
    return reply;
}

}  // namespace QelServerTest
