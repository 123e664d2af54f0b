// HTTPS against a loopback server with a certificate made for the test: trusted only when its
// CA file is named.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "tests/net/LoopbackServer.h"
#include "tests/net/TestCertificate.h"
#include "tests/support/TempFolder.h"

using Engine::WebRequest;
using Engine::WebRequestSystem;

namespace {

class WebRequestTlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QelTest::WriteSelfSignedCertificate(_folder.Path(), &_files));
        _server = std::make_unique<QelTest::LoopbackServer>(
            std::make_unique<httplib::SSLServer>(_files.certificate.c_str(), _files.privateKey.c_str()));
        ASSERT_TRUE(_server->IsValid());
        _server->Routes().Get("/hello", [](const httplib::Request&, httplib::Response& pResponse) {
            pResponse.set_content("secure hello", "text/plain");
        });
        ASSERT_TRUE(_server->Start());
    }

    void TearDown() override {
        _system.reset();
        if (_server) _server->Stop();
    }

    std::shared_ptr<WebRequest> Get(const std::string& pUrl) {
        auto request = std::make_shared<WebRequest>("GET", pUrl);
        _system->Send(request);
        EXPECT_TRUE(QelTest::PumpUntilDone(*_system, *request));
        return request;
    }

    QelTest::TempFolder _folder;
    QelTest::CertificateFiles _files;
    std::unique_ptr<QelTest::LoopbackServer> _server;
    std::unique_ptr<WebRequestSystem> _system = std::make_unique<WebRequestSystem>();
};

TEST_F(WebRequestTlsTest, UnknownCertificateIsRefusedByDefault) {
    auto request = Get(_server->Url("/hello", "https"));
    EXPECT_NE(request->Error().find("certificate"), std::string::npos) << request->Error();
    EXPECT_EQ(request->Status(), 0);
    EXPECT_EQ(request->ResponseText(), "");
}

TEST_F(WebRequestTlsTest, NamedCaFileIsTrustedForAddressAndName) {
    _system->SetCaFile(_files.certificate);
    for (const std::string& url : {_server->Url("/hello", "https"),
                                   "https://localhost:" + std::to_string(_server->Port()) + "/hello"}) {
        SCOPED_TRACE(url);
        auto request = Get(url);
        EXPECT_EQ(request->Error(), "");
        EXPECT_EQ(request->Status(), 200);
        EXPECT_EQ(request->ResponseText(), "secure hello");
    }
}

TEST_F(WebRequestTlsTest, ForgettingTheCaFileRefusesAgain) {
    _system->SetCaFile(_files.certificate);
    EXPECT_EQ(Get(_server->Url("/hello", "https"))->Status(), 200);
    _system->SetCaFile("");
    EXPECT_NE(Get(_server->Url("/hello", "https"))->Error(), "");
}

TEST_F(WebRequestTlsTest, AnotherCertificateAuthorityIsNoSubstitute) {
    QelTest::TempFolder other;
    QelTest::CertificateFiles otherFiles;
    ASSERT_TRUE(QelTest::WriteSelfSignedCertificate(other.Path(), &otherFiles));
    _system->SetCaFile(otherFiles.certificate);
    EXPECT_NE(Get(_server->Url("/hello", "https"))->Error(), "");
}

}  // namespace
