// file:// addresses and the address helpers that keep queries out of logs.
#include <gtest/gtest.h>

#include <string>

#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "tests/net/LoopbackServer.h"
#include "tests/support/TempFolder.h"

using Engine::WebRequest;
using Engine::WebRequestSystem;

namespace {

std::string FileUrl(const std::string& pPath) {
    return "file://" + pPath;
}

TEST(WebRequestFileTest, ReadsALocalFileAndReportsAMissingOne) {
    QelTest::TempFolder folder;
    std::string content(200000, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    QelTest::TempFolder::Write(folder.File("data.bin"), content);

    WebRequestSystem system;
    auto present = std::make_shared<WebRequest>("GET", FileUrl(folder.File("data.bin")));
    auto missing = std::make_shared<WebRequest>("GET", FileUrl(folder.File("absent.bin")));
    system.Send(present);
    system.Send(missing);
    ASSERT_TRUE(QelTest::PumpUntilDone(system, *present));
    ASSERT_TRUE(QelTest::PumpUntilDone(system, *missing));

    EXPECT_EQ(present->Error(), "");
    EXPECT_EQ(present->Status(), 0);
    EXPECT_EQ(present->ResponseText(), content);
    EXPECT_NE(missing->Error(), "");
}

TEST(WebRequestFileTest, PercentEncodedPathsAreDecoded) {
    QelTest::TempFolder folder;
    QelTest::TempFolder::Write(folder.File("with space.txt"), "spaced");
    WebRequestSystem system;
    auto request = std::make_shared<WebRequest>("GET", FileUrl(folder.Path()) + "/with%20space.txt");
    system.Send(request);
    ASSERT_TRUE(QelTest::PumpUntilDone(system, *request));
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->ResponseText(), "spaced");
}

struct UrlCase {
    const char* url;
    const char* withoutQuery;
    const char* forLog;  // also without the user part
    const char* path;
};

TEST(WebRequestUrlTest, QueryFragmentAndUserNeverSurvive) {
    const UrlCase CASES[] = {
        {"https://host:8443/v8/auth/login?emh=abc&gmt=def", "https://host:8443/v8/auth/login",
         "https://host:8443/v8/auth/login", "/v8/auth/login"},
        {"http://host", "http://host", "http://host", "/"},
        {"http://host?x=1", "http://host", "http://host", "/"},
        {"http://host/a/b#frag", "http://host/a/b", "http://host/a/b", "/a/b"},
        {"file:///tmp/a.bundle?v=2", "file:///tmp/a.bundle", "file:///tmp/a.bundle", "/tmp/a.bundle"},
        {"relative/path?q", "relative/path", "relative/path", "relative/path"},
        {"https://ada:pa55@host:8443/v8/x?t=1", "https://ada:pa55@host:8443/v8/x", "https://host:8443/v8/x",
         "/v8/x"},
        {"http://ada@host", "http://ada@host", "http://host", "/"},
        {"http://host/members/ada@example.org", "http://host/members/ada@example.org",
         "http://host/members/ada@example.org", "/members/ada@example.org"},
    };
    for (const UrlCase& item : CASES) {
        SCOPED_TRACE(item.url);
        EXPECT_EQ(WebRequest::UrlWithoutQuery(item.url), item.withoutQuery);
        EXPECT_EQ(WebRequest::UrlForLog(item.url), item.forLog);
        EXPECT_EQ(WebRequest::PathOf(item.url), item.path);
    }
}

TEST(WebRequestUrlTest, HeadersReplaceByNameWithoutCase) {
    WebRequest request("post", "http://127.0.0.1/");
    request.SetHeader("Content-Type", "text/plain");
    request.SetHeader("content-type", "application/json");
    request.SetHeader("Accept", "*/*");
    EXPECT_EQ(request.Method(), "POST");
    ASSERT_EQ(request.Headers().size(), 2u);
    EXPECT_EQ(request.Headers()[0].first, "Content-Type");
    EXPECT_EQ(request.Headers()[0].second, "application/json");
}

}  // namespace
