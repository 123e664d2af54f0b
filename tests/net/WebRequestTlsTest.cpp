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
    EXPECT_EQ(request->Failure(), WebRequest::FailureKind::Untrusted) << request->FailureText();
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
        EXPECT_EQ(request->Failure(), WebRequest::FailureKind::None);
        EXPECT_EQ(request->FailureText(), "");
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

// Each way a secure request can fail is told apart, in words that name what to check and
// never the address's query or user part.
TEST_F(WebRequestTlsTest, FailuresNameTheirCause) {
    using Kind = WebRequest::FailureKind;
    QelTest::TempFolder other;
    QelTest::CertificateFiles stranger, elsewhere;
    ASSERT_TRUE(QelTest::WriteSelfSignedCertificate(other.Path(), &stranger));
    QelTest::TempFolder elsewhereFolder;
    ASSERT_TRUE(QelTest::WriteSelfSignedCertificate(elsewhereFolder.Path(), &elsewhere, "elsewhere.test",
                                                    "DNS:elsewhere.test"));
    QelTest::LoopbackServer wrongName(
        std::make_unique<httplib::SSLServer>(elsewhere.certificate.c_str(), elsewhere.privateKey.c_str()));
    ASSERT_TRUE(wrongName.Start());
    QelTest::LoopbackServer plain;
    ASSERT_TRUE(plain.Start());
    QelTest::LoopbackServer closed;
    ASSERT_TRUE(closed.Start());
    int closedPort = closed.Port();
    closed.Stop();
    std::string missingCa = other.File("missing-ca.pem");
    std::string query = "?ticket=T0P-S3CRET#frag";

    struct Case {
        const char* name;
        std::string caFile;
        std::string url;
        Kind kind;
        std::string text;  // the whole text, or its start when it ends in "..."
    } cases[] = {
        {"signed by another CA", stranger.certificate, _server->Url("/hello" + query, "https"),
         Kind::Untrusted, "the service's certificate is not trusted (CA file " + stranger.certificate + ")"},
        {"CA file missing", missingCa, _server->Url("/hello" + query, "https"), Kind::Untrusted,
         "the service's certificate cannot be checked: CA file " + missingCa + " cannot be read"},
        {"made out for another host", elsewhere.certificate, wrongName.Url("/hello" + query, "https"),
         Kind::WrongHost, "the certificate is for another host than 127.0.0.1"},
        {"nothing listens", _files.certificate,
         "https://member:pa55@127.0.0.1:" + std::to_string(closedPort) + "/v8/auth/login" + query,
         Kind::NoAnswer,
         "no answer from https://127.0.0.1:" + std::to_string(closedPort) +
             "/v8/auth/login (connection refused)"},
        {"plain HTTP on the other end", _files.certificate, plain.Url("/hello" + query, "https"), Kind::Tls,
         "no secure connection to " + plain.Url("/hello", "https") + ": ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _system->SetCaFile(c.caFile);
        auto request = Get(c.url);
        EXPECT_EQ(request->Status(), 0);
        EXPECT_EQ(WebRequest::FailureName(request->Failure()), std::string(WebRequest::FailureName(c.kind)));
        if (c.text.size() > 3 && c.text.compare(c.text.size() - 3, 3, "...") == 0)
            EXPECT_EQ(request->FailureText().rfind(c.text.substr(0, c.text.size() - 3), 0), 0u)
                << request->FailureText();
        else
            EXPECT_EQ(request->FailureText(), c.text);
        for (const char* secret : {"T0P-S3CRET", "frag", "pa55"}) {
            EXPECT_EQ(request->FailureText().find(secret), std::string::npos) << request->FailureText();
            EXPECT_EQ(request->Error().find(secret), std::string::npos) << request->Error();
        }
    }
}

}  // namespace
