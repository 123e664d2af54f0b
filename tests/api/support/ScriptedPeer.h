#pragma once
// An HTTPS peer on loopback whose answers a test writes, for replies the real service never
// gives (a JSON array, a body that is not JSON, a hung token request). It presents the local
// service's certificate, so the app trusts it through the same CA file.
#include <functional>
#include <memory>
#include <string>

#include "tests/net/LoopbackServer.h"

namespace QelApiTest {

class ScriptedPeer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // pServiceDataDir: the data folder of a started service (its cert.pem and key.pem).
    // pAnswerTokens: answer the access-token request (every call first fetches one).
    explicit ScriptedPeer(const std::string& pServiceDataDir, bool pAnswerTokens = true)
        : _server(std::make_unique<httplib::SSLServer>((pServiceDataDir + "/cert.pem").c_str(),
                                                       (pServiceDataDir + "/key.pem").c_str())) {
        if (!pAnswerTokens) return;
        Answer("POST", "/v8/authserver/getaccesstoken", [](const httplib::Request&, httplib::Response& pRes) {
            pRes.set_content(R"({"token_type":"Bearer","expires_in":3600,"access_token":"scripted-token"})",
                             "application/json");
        });
    }
    ~ScriptedPeer() {
        _gate.Open();
        _server.Stop();
    }

    bool Start() { return _server.IsValid() && _server.Start(); }
    std::string BaseUrl() const { return _server.Url("/", "https"); }
    // The app settings that send every call here.
    std::vector<std::string> AppSettings() const {
        return {"api.baseUrl=" + BaseUrl(), "api.imageUrl=" + BaseUrl() + "img/",
                "api.promoUrl=" + BaseUrl() + "api/1.0/"};
    }

    void Answer(const std::string& pMethod, const std::string& pPath, Handler pHandler) {
        auto& routes = _server.Routes();
        if (pMethod == "GET") routes.Get(pPath, std::move(pHandler));
        if (pMethod == "POST") routes.Post(pPath, std::move(pHandler));
    }
    void AnswerJson(const std::string& pMethod, const std::string& pPath, std::string pBody,
                    int pStatus = 200) {
        Answer(pMethod, pPath, [pBody, pStatus](const httplib::Request&, httplib::Response& pRes) {
            pRes.status = pStatus;
            pRes.set_content(pBody, "application/json");
        });
    }
    // Handlers that hold their answer wait here until the peer goes away.
    QelTest::Gate& Gate() { return _gate; }

private:
    QelTest::LoopbackServer _server;
    QelTest::Gate _gate;
};

}  // namespace QelApiTest
