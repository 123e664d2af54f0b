#pragma once
// A small HTTPS (or HTTP) client for the service tests; one connection per request.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QelServerTest {

struct Reply {
    int Status = 0;  // 0: no answer (transport error)
    std::string Body;
    std::string ContentType;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Header(const std::string& pName) const;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class TestClient {
public:
    // pCaFile: the CA to trust ("" with pTls false).
    TestClient(std::string pHost, int pPort, std::string pCaFile, bool pTls = true);
    ~TestClient();

    Reply Send(const std::string& pMethod, const std::string& pPath, const std::string& pBody = "",
               const HeaderList& pHeaders = {}, const std::string& pContentType = "application/json");
    Reply Get(const std::string& pPath, const HeaderList& pHeaders = {}) {
        return Send("GET", pPath, "", pHeaders);
    }

private:
    std::string _host, _ca;
    int _port;
    bool _tls;
};

}  // namespace QelServerTest
