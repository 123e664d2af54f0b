// Web requests against a real HTTP server on loopback.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "tests/net/LoopbackServer.h"
#include "tests/support/TempFolder.h"

using Engine::WebRequest;
using Engine::WebRequestSystem;

namespace {

class WebRequestHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto echo = [](const httplib::Request& pRequest, httplib::Response& pResponse) {
            pResponse.set_header("X-Reply", "yes");
            pResponse.set_content(
                pRequest.method + "|" + pRequest.body + "|" + pRequest.get_header_value("X-Test"),
                "text/plain");
        };
        httplib::Server& routes = _server.Routes();
        routes.Get("/echo", echo);
        routes.Post("/echo", echo);
        routes.Put("/echo", echo);
        routes.Patch("/echo", echo);
        routes.Delete("/echo", echo);
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& pResponse) {
            pResponse.status = 404;
            pResponse.set_content("nothing here", "text/plain");
        });
        routes.Get("/slow", [this](const httplib::Request&, httplib::Response& pResponse) {
            _gate.Wait();
            pResponse.set_content("late", "text/plain");
        });
        routes.Get("/big", [](const httplib::Request&, httplib::Response& pResponse) {
            pResponse.set_content(std::string(BIG_SIZE, 'x'), "application/octet-stream");
        });
        routes.Get("/hop", [](const httplib::Request&, httplib::Response& pResponse) {
            pResponse.set_redirect("/echo");
        });
        routes.Get("/to-disk", [this](const httplib::Request&, httplib::Response& pResponse) {
            pResponse.set_redirect("file://" + _folder.File("local-secret.txt"));
        });
        ASSERT_TRUE(_server.Start());
        _system = std::make_unique<WebRequestSystem>();
        _system->SetCompletionObserver([this](const WebRequest& pRequest) {
            _seen.push_back(pRequest.Method() + " " + WebRequest::PathOf(pRequest.Url()) + " " +
                            std::to_string(pRequest.Status()));
            _seenMs.push_back(pRequest.ElapsedMs());
        });
    }

    void TearDown() override {
        _gate.Open();
        _system.reset();  // lets go of keep-alive connections so that the server stops at once
        _server.Stop();
    }

    std::shared_ptr<WebRequest> Run(const std::string& pMethod, const std::string& pUrl,
                                    const std::string& pBody = "", double pTimeout = 0) {
        auto request = std::make_shared<WebRequest>(pMethod, pUrl);
        request->SetHeader("X-Test", "probe");
        if (!pBody.empty()) request->SetBody(pBody);
        request->SetTimeout(pTimeout);
        _system->Send(request);
        EXPECT_TRUE(QelTest::PumpUntilDone(*_system, *request));
        return request;
    }

    static constexpr size_t BIG_SIZE = 3 * 1024 * 1024;

    QelTest::TempFolder _folder;
    QelTest::LoopbackServer _server;
    QelTest::Gate _gate;
    std::unique_ptr<WebRequestSystem> _system;
    std::vector<std::string> _seen;
    std::vector<int64_t> _seenMs;
};

struct MethodCase {
    const char* method;
    const char* body;
};

TEST_F(WebRequestHttpTest, EveryMethodArrivesWithItsBodyAndHeaders) {
    const MethodCase CASES[] = {
        {"GET", ""},    {"POST", "{\"a\":1}"}, {"PUT", "put-body"}, {"PATCH", "patch-body"},
        {"DELETE", ""}, {"POST", ""},          {"delete", "gone"},
    };
    for (const MethodCase& item : CASES) {
        SCOPED_TRACE(item.method);
        auto request = Run(item.method, _server.Url("/echo"), item.body);
        EXPECT_EQ(request->Error(), "");
        EXPECT_EQ(request->Status(), 200);
        EXPECT_EQ(request->ResponseText(), request->Method() + "|" + item.body + "|probe");
        EXPECT_EQ(request->ResponseHeader("x-reply"), "yes");
        EXPECT_FLOAT_EQ(request->DownloadProgress(), 1.0f);
    }
}

TEST_F(WebRequestHttpTest, ErrorStatusIsAReplyNotAFailure) {
    auto request = Run("GET", _server.Url("/missing?secret=1"));
    EXPECT_EQ(request->Status(), 404);
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->ResponseText(), "nothing here");
    ASSERT_EQ(_seen.size(), 1u);
    EXPECT_EQ(_seen[0], "GET /missing 404");
    EXPECT_GE(_seenMs[0], 0);
}

TEST_F(WebRequestHttpTest, RedirectsAreFollowedWithinTheNetworkOnly) {
    auto hop = Run("GET", _server.Url("/hop"));
    EXPECT_EQ(hop->Status(), 200);
    EXPECT_EQ(hop->ResponseText(), "GET||probe");

    QelTest::TempFolder::Write(_folder.File("local-secret.txt"), "local secret");
    auto toDisk = Run("GET", _server.Url("/to-disk"));
    EXPECT_NE(toDisk->Error(), "");
    EXPECT_EQ(toDisk->ResponseText().find("local secret"), std::string::npos);
}

TEST_F(WebRequestHttpTest, LargeReplyArrivesWholeWithProgress) {
    auto request = std::make_shared<WebRequest>("GET", _server.Url("/big"));
    _system->Send(request);
    float last = 0;
    bool monotonic = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) {
        _system->Update();
        float now = request->DownloadProgress();
        monotonic = monotonic && now >= last;
        last = now;
    }
    ASSERT_TRUE(request->IsDone());
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->ResponseBytes().size(), BIG_SIZE);
    EXPECT_EQ(request->BytesDownloaded(), BIG_SIZE);
}

TEST_F(WebRequestHttpTest, TimeOutEndsTheRequestWithAnError) {
    auto request = Run("GET", _server.Url("/slow?ticket=T"), "", 0.2);
    EXPECT_NE(request->Error(), "");
    EXPECT_EQ(request->Failure(), WebRequest::FailureKind::NoAnswer);
    EXPECT_EQ(request->FailureText(), "no answer from " + _server.Url("/slow") + " (no reply within 0.2 s)");
    EXPECT_EQ(request->Status(), 0);
    EXPECT_EQ(_seen, (std::vector<std::string>{"GET /slow 0"}));
}

TEST_F(WebRequestHttpTest, TheTimeOutLimitShortensLongerAndMissingTimeOutsOnly) {
    _system->SetTimeoutLimit(0.2);
    const std::string within = "no answer from " + _server.Url("/slow") + " (no reply within ";
    auto longer = Run("GET", _server.Url("/slow"), "", 30);
    EXPECT_EQ(longer->FailureText(), within + "0.2 s)");
    EXPECT_EQ(longer->Timeout(), 30) << "the request keeps its own time-out";
    auto none = Run("GET", _server.Url("/slow"));
    EXPECT_EQ(none->FailureText(), within + "0.2 s)");
    auto shorter = Run("GET", _server.Url("/slow"), "", 0.1);
    EXPECT_EQ(shorter->FailureText(), within + "0.1 s)");
    auto quick = Run("GET", _server.Url("/echo"), "", 30);
    EXPECT_EQ(quick->Status(), 200);
    EXPECT_EQ(quick->Error(), "");
}

TEST_F(WebRequestHttpTest, AbortEndsARunningRequestOnce) {
    auto request = std::make_shared<WebRequest>("GET", _server.Url("/slow"));
    _system->Send(request);
    for (int i = 0; i < 5; ++i) _system->Update();
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(_system->ActiveCount(), 1u);
    request->Abort();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), "Request aborted");
    EXPECT_EQ(request->Failure(), WebRequest::FailureKind::Aborted);
    _system->Update();
    _system->Update();
    EXPECT_EQ(_system->ActiveCount(), 0u);
    EXPECT_EQ(_seen, (std::vector<std::string>{"GET /slow 0"}));

    // Aborted before it was sent: it never leaves, and it still ends as aborted.
    auto early = std::make_shared<WebRequest>("GET", _server.Url("/echo"));
    early->Abort();
    _system->Send(early);
    EXPECT_TRUE(early->IsDone());
    EXPECT_EQ(early->Error(), "Request aborted");
    EXPECT_EQ(early->Failure(), WebRequest::FailureKind::Aborted);
    EXPECT_EQ(_system->ActiveCount(), 0u);
    EXPECT_GE(early->ElapsedMs(), 0);
}

TEST_F(WebRequestHttpTest, AnAddressWithoutAnswerIsNamedInTheFailure) {
    QelTest::LoopbackServer closed;
    ASSERT_TRUE(closed.Start());
    std::string url = closed.Url("/echo");
    closed.Stop();
    auto refused = Run("GET", url + "?emh=E");
    EXPECT_NE(refused->Error(), "");
    EXPECT_EQ(refused->Status(), 0);
    EXPECT_EQ(refused->Failure(), WebRequest::FailureKind::NoAnswer);
    EXPECT_EQ(refused->FailureText(), "no answer from " + url + " (connection refused)");

    // ".invalid" never resolves; a resolver that does not answer at all ends in the time-out,
    // which is no answer as well.
    auto unknown = Run("GET", "http://nowhere.invalid/echo?emh=E", "", 10);
    EXPECT_EQ(unknown->Failure(), WebRequest::FailureKind::NoAnswer) << unknown->FailureText();
    EXPECT_EQ(unknown->FailureText().rfind("no answer from http://nowhere.invalid/echo (", 0), 0u)
        << unknown->FailureText();
}

struct RefusedCase {
    const char* method;
    const char* url;
    const char* headerName;
    const char* headerValue;
};

TEST_F(WebRequestHttpTest, MalformedRequestsEndAtOnceWithAnError) {
    const RefusedCase CASES[] = {
        {"GET", "ftp://127.0.0.1/file", "X-Test", "ok"},
        {"GET", "no-scheme-at-all", "X-Test", "ok"},
        {"TRACE", "http://127.0.0.1/", "X-Test", "ok"},
        {"GET", "http://127.0.0.1/", "X-Test", "split\r\nInjected: yes"},
        {"GET", "http://127.0.0.1/", "", "empty name"},
    };
    for (const RefusedCase& item : CASES) {
        SCOPED_TRACE(item.url);
        auto request = std::make_shared<WebRequest>(item.method, item.url);
        request->SetHeader(item.headerName, item.headerValue);
        _system->Send(request);
        EXPECT_TRUE(request->IsDone());
        EXPECT_NE(request->Error(), "");
        EXPECT_EQ(request->Failure(), WebRequest::FailureKind::Invalid);
        EXPECT_EQ(request->FailureText(), request->Error());
        EXPECT_EQ(_system->ActiveCount(), 0u);
    }
    EXPECT_EQ(_seen.size(), std::size(CASES));
}

TEST_F(WebRequestHttpTest, SendingTwiceLeavesTheFirstTransferAlone) {
    auto request = std::make_shared<WebRequest>("GET", _server.Url("/echo"));
    _system->Send(request);
    _system->Send(request);
    EXPECT_EQ(_system->ActiveCount(), 1u);
    ASSERT_TRUE(QelTest::PumpUntilDone(*_system, *request));
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(_seen.size(), 1u);
}

TEST_F(WebRequestHttpTest, ConnectionsAreReusedOrClosedAsAsked) {
    std::mutex mutex;
    std::vector<std::string> ports;
    _server.Routes().Get("/peer", [&](const httplib::Request& pRequest, httplib::Response& pResponse) {
        std::lock_guard<std::mutex> lock(mutex);
        ports.push_back(std::to_string(pRequest.remote_port));
        pResponse.set_content("ok", "text/plain");
    });
    Run("GET", _server.Url("/peer"));
    Run("GET", _server.Url("/peer"));
    _system->SetConnectionReuse(false);
    Run("GET", _server.Url("/peer"));
    Run("GET", _server.Url("/peer"));
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(ports.size(), 4u);
    EXPECT_EQ(ports[0], ports[1]);
    EXPECT_NE(ports[2], ports[3]);
}

}  // namespace
