// Access tokens and the answers to requests that are not what the service expects.
#include <gtest/gtest.h>

#include "tests/server/LocalService.h"

using namespace QelServerTest;

namespace {

// Holds the shared check for refusals: the HTTP status and the code in the body must agree, and
// the body must be a complete error record.
class AccessTest : public SharedServiceTest {
protected:
    static void ExpectError(const Reply& pReply, int pStatus, const std::string& pWhat) {
        EXPECT_EQ(pReply.Status, pStatus) << pWhat << ": " << pReply.Body;
        Wire::ErrorResponse error;
        // A failed assertion leaves only this helper, so the test goes on with its next case.
        ASSERT_TRUE(error.FromJson(pReply.Body, Wire::ReadMode::Strict)) << pWhat << ": " << pReply.Body;
        EXPECT_EQ(error.code, pStatus) << pWhat;
        EXPECT_FALSE(error.title.empty()) << pWhat;
        EXPECT_FALSE(error.detail.empty()) << pWhat;
    }
};

}  // namespace

TEST_F(AccessTest, ClientCredentialsGiveAToken) {
    Wire::AccessTokenRequest request;
    request.grant_type = "client_credentials";
    request.client_id = Service().Server().ClientId();
    request.client_secret = Service().Server().ClientSecret();
    // The last argument leaves out the access token, since this is the request that hands one out.
    Reply reply = Service().Api("POST", Wire::Endpoints::ACCESS_TOKEN, request.ToJson(), false);
    ASSERT_EQ(reply.Status, 200) << reply.Body;
    auto token = Parse<Wire::AccessTokenResponse>(reply);
    EXPECT_EQ(token.expires_in, 3600);
    EXPECT_GE(token.access_token.size(), 40u);
    EXPECT_EQ(token.token_type, "Bearer");
}

TEST_F(AccessTest, WrongCredentialsAreRefused) {
    struct Case {
        const char* Name;
        std::string GrantType, Id, Secret;
        int Status;
    };
    const std::string id = Service().Server().ClientId(), secret = Service().Server().ClientSecret();
    std::string otherSecret = secret;
    // Changes just the first character, so the length stays the same and the result is sure to
    // differ: an 'a' becomes 'b', anything else becomes 'a'.
    otherSecret[0] = otherSecret[0] == 'a' ? 'b' : 'a';
    // A wrong id or secret gives 401. A grant type the service does not offer gives 400, even with
    // the right id and secret.
    const Case cases[] = {
        {"wrong secret", "client_credentials", id, otherSecret, 401},
        {"empty secret", "client_credentials", id, "", 401},
        {"wrong id", "client_credentials", "zzzzzzzz", secret, 401},
        {"other grant", "password", id, secret, 400},
    };
    for (const auto& c : cases) {
        Wire::AccessTokenRequest request;
        request.grant_type = c.GrantType;
        request.client_id = c.Id;
        request.client_secret = c.Secret;
        ExpectError(Service().Api("POST", Wire::Endpoints::ACCESS_TOKEN, request.ToJson(), false), c.Status,
                    c.Name);
    }
}

TEST_F(AccessTest, EveryOperationNeedsAValidAccessToken) {
    using E = Wire::Endpoints;
    // The list is kept by hand, so a new operation is covered only once it is added here with its
    // method. One path may appear twice, as with POST and PATCH.
    const std::pair<const char*, const char*> operations[] = {
        {"POST", E::LOGIN},          {"POST", E::LOGOUT},
        {"POST", E::REG_MINI_PLUS},  {"PATCH", E::REG_MINI_PLUS},
        {"PUT", E::UPDATE_MEMBER},   {"POST", E::FORGOT_PASSWORD},
        {"POST", E::MANDATE_VERIFY}, {"POST", E::START_EMAIL_VERIFY},
        {"POST", E::GET_DETAILS},    {"POST", E::TOKEN_BALANCE},
        {"POST", E::TOKEN_CREDIT},   {"POST", E::TOKEN_DEBIT},
        {"POST", E::SUBMIT_SCORE},   {"POST", E::GAME_LOAD},
        {"POST", E::GAME_INIT},      {"POST", E::GAME_START},
        {"POST", E::GAME_COMPLETE},  {"GET", E::FEATURED_REWARD},
        {"POST", E::SEGMENTATION},   {"GET", E::DEBUG_ENDPOINT},
    };
    for (const auto& [method, endpoint] : operations) {
        std::string what = std::string(method) + " " + endpoint;
        // The body "{}" lacks what many operations need, so a 401 here also shows that the token
        // is checked before the body.
        ExpectError(Service().Api(method, endpoint, "{}", false), 401, what + " without a token");
        // Sent through the plain client with the full path, so that the header can carry a token
        // of the test's own.
        ExpectError(Service().Client().Send(method, std::string("/v8/") + endpoint, "{}",
                                            {{"Access-Token", "not-a-token"}}),
                    401, what + " with a made-up token");
        // With the token the operation itself answers (it may still want a signed-in member).
        Reply withToken = Service().Api(method, endpoint, "{}");
        // The status is left open because an operation may still refuse the empty record. Only a
        // complaint about the access token counts as a failure.
        EXPECT_EQ(withToken.Body.find("access token"), std::string::npos) << what << ": " << withToken.Body;
    }
}

TEST_F(AccessTest, AnExpiredTokenIsRefused) {
    // A lifetime of zero makes the token expired by the time it is used. The setting needs a
    // service of its own, because the other tests rely on a token that lasts.
    LocalService shortLived({"token.expiresIn=0"});
    Reply reply = shortLived.Api("POST", Wire::Endpoints::GAME_LOAD, "{}");
    ExpectError(reply, 401, "expired token");
}

TEST_F(AccessTest, BodiesThatAreNotTheRecordAreRefused) {
    struct Case {
        const char* Name;
        std::string Body;
    };
    // These go out with a valid token, so the 400 is about the body alone. The last two are
    // well-formed JSON and fail only when matched against the login record.
    const Case cases[] = {
        {"empty body", ""},
        {"not JSON", "Em=a@b.c&Password=x"},
        {"truncated JSON", R"({"Em":"a@example.org")"},
        {"an array", R"([{"Em":"a@example.org"}])"},
        {"a member of the wrong type", R"({"Em":"a@example.org","Password":12345678})"},
        {"another record", R"({"GameId":4,"DeviceType":"mobile"})"},
    };
    for (const auto& c : cases)
        ExpectError(Service().Api("POST", Wire::Endpoints::LOGIN, c.Body), 400, c.Name);
}

TEST_F(AccessTest, UnknownPathsAndMethods) {
    ExpectError(Service().Api("POST", "game/unknown", "{}"), 404, "unknown operation");
    // The path exists but not with this method, hence 405 and not 404.
    ExpectError(Service().Api("GET", Wire::Endpoints::LOGIN, ""), 405, "login with GET");
    // Plain pages and images lie outside the operations, yet a missing one must answer with the
    // same JSON error record.
    ExpectError(Service().Client().Get("/no/such/page"), 404, "unknown page");
    ExpectError(Service().Client().Get("/img/not-in-the-content.png"), 404, "unknown image");
}

TEST_F(AccessTest, ALargeBodyIsRefused) {
    // The JSON is well formed, about 70,000 characters long, so only its size can be the reason
    // for the refusal.
    std::string body = R"({"Em":")" + std::string(70000, 'a') + R"(","Password":"x"})";
    Reply reply = Service().Api("POST", Wire::Endpoints::LOGIN, body);
    // The messages show at most 200 characters of the reply, to keep a failure readable.
    EXPECT_EQ(reply.Status, 413) << reply.Body.substr(0, 200);
    Wire::ErrorResponse error;
    EXPECT_TRUE(error.FromJson(reply.Body, Wire::ReadMode::Strict)) << reply.Body.substr(0, 200);
    EXPECT_EQ(error.code, 413);
}
