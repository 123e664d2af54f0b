// Replies as the callbacks see them: accepted and rejected sign-ins, failure bodies, replies the
// service never gives (from a scripted HTTPS peer), callbacks whose owner is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "app/api/AuthDataManager.h"
#include "app/frame/Notifications.h"
#include "engine/core/GameObject.h"
#include "engine/net/WebRequestSystem.h"
#include "mvc/Facade.h"
#include "mvc/Mediator.h"
#include "tests/api/support/ApiFixture.h"
#include "tests/api/support/ScriptedPeer.h"

using namespace Obrin::QELWorld;
using namespace QelApiTest;

namespace {

using RepliesTest = ApiFixture;

// Sends client calls to the real service or to a scripted peer and checks what the callback gets:
// the success flag, the data record and the failure details, along with the state the client keeps
// and the lines it logs. Each test queues a call with a Captured callback, runs the engine until
// it is done and then reads both. The peer tests set the status and body before the call, so one
// endpoint can give every kind of reply.
LoginRequest LoginOf(const Member& pMember, const std::string& pPassword) {
    LoginRequest request;
    request.Em = pMember.Email;
    request.Password = pPassword;
    return request;
}

TEST_F(RepliesTest, ARejectedSignInReachesTheCallbackWithSuccessAndFieldMessages) {
    Member member = NewMember();
    Captured reply;
    Api().Login(LoginOf(member, "wrong-password"), reply.Callback(), false);
    ASSERT_TRUE(RunUntilDone(reply));
    // Success here does not mean that the sign-in was accepted: the rejection is found in the
    // details, and a caller has to look at both.
    EXPECT_TRUE(reply.success);
    ASSERT_NE(reply.data.As<AuthResponse>(), nullptr);
    ASSERT_NE(reply.details, nullptr);
    EXPECT_FALSE(reply.details->Errors.empty());
    EXPECT_FALSE(reply.details->ResponseCodes.empty());
    for (const auto& [field, message] : reply.details->Errors)
        EXPECT_FALSE(message.empty()) << "field " << field;
    EXPECT_EQ(Api().GetMemberDetails(), nullptr);
    EXPECT_FALSE(Api().HasAuthTicket());
    // The level reads -1 while no member is held.
    EXPECT_EQ(Api().CheckRegLevel(), -1);
}

TEST_F(RepliesTest, AnAcceptedSignInHoldsTheMemberAndKeepsTheTicketForTwentyMinutes) {
    Member member = NewMember();
    Captured reply;
    Api().Login(LoginOf(member, member.Password), reply.Callback(), false);
    ASSERT_TRUE(RunUntilDone(reply));
    ASSERT_TRUE(reply.success);
    // Null details are what tells an accepted sign-in from a rejected one, as both report success.
    EXPECT_EQ(reply.details, nullptr);
    ASSERT_NE(Api().GetMemberDetails(), nullptr);
    EXPECT_EQ(Api().EMH(), member.Emh);
    EXPECT_EQ(Api().GMT(), member.Gmt);
    EXPECT_EQ(Api().CheckRegLevel(), 2);
    EXPECT_FALSE(Api().AutoLoggedIn());
    ASSERT_TRUE(Api().HasAuthTicket());
    EXPECT_TRUE(Api().GetLastAuthTicket().has_value());

    // With an expiry of 1200 s the ticket is checked 1195 s after this point and again at 1205 s.
    // The margin of 5 s absorbs the little time that has already passed since the sign-in.
    _engine.Advance(AuthDataManager::AUTH_TICKET_EXPIRY - 5);
    EXPECT_TRUE(Api().HasAuthTicket());
    _engine.Advance(10);
    EXPECT_FALSE(Api().HasAuthTicket()) << "the ticket runs out after 1200 s of unscaled time";
    EXPECT_NE(Api().GetMemberDetails(), nullptr) << "the member stays, without a ticket";

    int levelChanges = 0;
    // The record covers the sign-in and the 1205 s stepped through after it, so a notification
    // repeated on later frames would be counted here.
    for (const auto& sent : _engine.notifications)
        levelChanges += sent.name == Notifications::QEL_REG_LEVEL_CHANGED;
    EXPECT_EQ(levelChanges, 1) << "the first level seen after the sign-in, once";
}

TEST_F(RepliesTest, AnErrorStatusGivesTheErrorRecordAndNoSuccess) {
    GetDetailsRequest request;
    // These values belong to no member, which makes the service answer with an error status.
    request.Emh = std::string(64, 'a');
    request.Gmt = "00000000-0000-4000-8000-000000000000";
    Captured reply;
    Api().GetDetails(request, reply.Callback());
    ASSERT_TRUE(RunUntilDone(reply));
    EXPECT_FALSE(reply.success);
    EXPECT_EQ(reply.details, nullptr);
    const auto* error = reply.data.As<ErrorResponse>();
    ASSERT_NE(error, nullptr);
    EXPECT_GE(error->code, 400);
    EXPECT_TRUE(
        Logged("[AuthDataManager] Non-200 code during request " + _service->Url() + "v8/user/details/all"));
}

TEST_F(RepliesTest, AGameLoadWithoutCallbackStillKeepsTheRewardPageAddresses) {
    EXPECT_EQ(Api().MidTierUrls(), nullptr);
    // The callback is empty, yet the client must still read the reply, since the addresses are
    // taken from it and not handed over by a callback.
    Api().GameData({}, {});
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_NE(Api().MidTierUrls(), nullptr);
    EXPECT_EQ(Api().MidTierUrls()->rewards_page_url, _service->Url() + "rewards");
}

TEST_F(RepliesTest, ACallbackWhoseOwnerIsGoneIsNotCalled) {
    Engine::GameObject* owner = Engine::GameObject::Create("Owner");
    auto mediator = std::make_shared<Mvc::Mediator>("OwnerMediator");
    Mvc::Facade::Instance().RegisterMediator(mediator);
    int calls = 0;
    auto count = [&calls](const ApiData&, bool, const FailureDetailsPtr&) { ++calls; };
    // Two ways to tie a callback to an owner: a game object and a mediator. Both count into the
    // same variable, which must stay at zero.
    Api().GetFeaturedReward(RequestCallbackDelegate::Bound(owner, count));
    Api().GetFeaturedReward(RequestCallbackDelegate::ForMediator(*mediator, count));
    // Queued last. Requests are answered in order, so once this callback has run the two before it
    // have been dealt with.
    Captured alive;
    Api().GetFeaturedReward(
        RequestCallbackDelegate::Bound(Engine::GameObject::Create("Alive"), alive.Callback()));
    // No frame has run since the calls, so the owners go while their requests are still waiting.
    Engine::Destroy(owner);
    Mvc::Facade::Instance().RemoveMediator("OwnerMediator");
    // The facade and this test each held a reference. Both must be let go, or the mediator would
    // live on and its callback would be valid.
    mediator.reset();
    ASSERT_TRUE(RunUntilDone(alive));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(alive.success);
    int skipped = 0;
    for (const auto& line : _engine.logLines)
        skipped += line.find("Target of invocation is no longer valid") != std::string::npos;
    EXPECT_EQ(skipped, 2);
}

class VerificationRepliesTest : public ApiFixture {
protected:
    // With this setting a sign-up does not sign the member in, but answers with a reference for
    // the verification.
    std::vector<std::string> ServiceSettings() const override {
        return {"auth.requireEmailVerification=true"};
    }
};

TEST_F(VerificationRepliesTest, ASignUpThatMustBeVerifiedGivesTheVerificationReference) {
    MiniRegRequest request;
    request.FirstName = "Grace";
    request.LastName = "Hopper";
    request.Em = UniqueEmail("verify");
    request.Password = "Secret#1";
    Captured reply;
    Api().MiniRegPlus(request, reply.Callback());
    ASSERT_TRUE(RunUntilDone(reply));
    // The callback reports no success, yet the data is not an ErrorResponse: a caller has to test
    // for the PstResponse before it treats the sign-up as failed.
    EXPECT_FALSE(reply.success);
    const auto* pst = reply.data.As<PstResponse>();
    ASSERT_NE(pst, nullptr);
    EXPECT_FALSE(pst->GetValue().empty());
    EXPECT_EQ(Api().GetMemberDetails(), nullptr);
}

// ---- replies the service never gives ----

struct PeerReply {
    const char* name;
    int status;
    const char* body;
    bool success;
    const char* generic;   // the GenericJson text, or nullptr
    bool errorRecord;      // an ErrorResponse
    bool pstRecord;        // a PstResponse
    bool handlingFailure;  // the "Exception during request" line
};

class PeerRepliesTest : public ApiFixture {
protected:
    // Called when the service already exists, as the peer uses its data folder. The answers are
    // registered and the peer started before its settings are returned to point the client at it.
    std::vector<std::string> AppSettings() override {
        _peer = std::make_unique<ScriptedPeer>(_service->DataDir(), false);
        _peer->Answer("POST", "/v8/authserver/getaccesstoken",
                      [this](const httplib::Request&, httplib::Response& pRes) {
                          // Waits until the gate opens or 20 s have passed, whichever comes first,
                          // so a test can keep the token request hanging.
                          if (_holdTokens) _peer->Gate().Wait(std::chrono::seconds(20));
                          pRes.set_content(R"({"expires_in":3600,"access_token":"scripted-token"})",
                                           "application/json");
                      });
        _peer->Answer("GET", "/v8/rewards/featured",
                      [this](const httplib::Request& pReq, httplib::Response& pRes) {
                          // The handler runs on a thread of the peer, while the test sets the
                          // status and body from its own.
                          std::lock_guard<std::mutex> lock(_mutex);
                          _sawToken = pReq.has_header("Access-Token");
                          pRes.status = _status;
                          pRes.set_content(_body, "application/json");
                      });
        _peer->AnswerJson("GET", "/api/1.0/app/check-promo",
                          R"({"code":1,"title":"Down","detail":"For now"})", 500);
        EXPECT_TRUE(_peer->Start());
        return _peer->AppSettings();
    }
    void TearDown() override {
        // The peer outlives the base fixture's teardown, so it is still there for whatever the
        // client does until then.
        ApiFixture::TearDown();
        _peer.reset();
    }
    // Status and body change under one lock, so a reply cannot pair a new status with an old body.
    void Serve(int pStatus, std::string pBody) {
        std::lock_guard<std::mutex> lock(_mutex);
        _status = pStatus;
        _body = std::move(pBody);
    }

    std::unique_ptr<ScriptedPeer> _peer;
    // Read by the token handler without the mutex, hence atomic.
    std::atomic<bool> _holdTokens{false};
    std::mutex _mutex;
    int _status = 200;
    std::string _body;
    // Set anew by each reward request; a test reads it after the reply has arrived.
    bool _sawToken = false;
};

TEST_F(PeerRepliesTest, EachKindOfReplyReachesTheCallbackAsItsRecord) {
    // An array is reduced to its first element and handed over as text, so an empty array has
    // nothing to give and counts as a handling failure, as does text that is not JSON. A missing
    // body fails without that log line. For an error status the body decides: a code record gives
    // an ErrorResponse, PSTIP gives a PstResponse, and HTML gives no data.
    const PeerReply cases[] = {
        {"array", 200, R"([{"title":"first"},{"title":"second"}])", true, R"({"title":"first"})", false,
         false, false},
        {"record", 200, R"({"title":"Mug","tokens":5})", true, nullptr, false, false, false},
        {"empty array", 200, "[]", false, nullptr, false, false, true},
        {"not JSON", 200, "hello", false, nullptr, false, false, true},
        {"no body", 200, "", false, nullptr, false, false, false},
        {"error record", 503, R"({"code":7,"title":"Busy","detail":"Try later"})", false, nullptr, true,
         false, false},
        {"verification", 403, R"({"PSTIP":"ref-1"})", false, nullptr, false, true, false},
        {"error not JSON", 500, "<html>oops</html>", false, nullptr, false, false, false},
    };
    for (const PeerReply& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.status, c.body);
        // Cleared for each case, or a line logged by an earlier one would satisfy the checks at
        // the end of the loop.
        _engine.logLines.clear();
        Captured reply;
        Api().GetFeaturedReward(reply.Callback());
        ASSERT_TRUE(RunUntilDone(reply));
        EXPECT_EQ(reply.calls, 1);
        EXPECT_EQ(reply.success, c.success);
        EXPECT_EQ(reply.details, nullptr);
        const auto* generic = reply.data.As<GenericJson>();
        EXPECT_EQ(generic != nullptr, c.generic != nullptr);
        if (generic && c.generic) {
            EXPECT_EQ(generic->Text, c.generic);
        }
        EXPECT_EQ(reply.data.As<ErrorResponse>() != nullptr, c.errorRecord);
        EXPECT_EQ(reply.data.As<PstResponse>() != nullptr, c.pstRecord);
        // A failure that is neither record must carry no data at all, rather than a half-filled
        // one.
        if (!c.success && !c.errorRecord && !c.pstRecord) {
            EXPECT_TRUE(reply.data.IsNone());
        }
        EXPECT_EQ(Logged("[AuthDataManager] Exception during request"), c.handlingFailure);
        EXPECT_EQ(Logged("[AuthDataManager] Non-200 code during request"), c.status != 200);
    }
}

TEST_F(PeerRepliesTest, TheFailedPromotionCheckIsLoggedWithoutItsQuery) {
    PromoRequest request;
    request.promoKey = "KEY&admin=1";
    request.businessUnitId = 100;
    request.gmt = "00000000-0000-4000-8000-000000000000";
    Captured reply;
    Api().GetPromoInfo(request, reply.Callback());
    ASSERT_TRUE(RunUntilDone(reply));
    EXPECT_FALSE(reply.success);
    // The logged address ends at the path, directly followed by the status, which leaves no room
    // for a query between them.
    EXPECT_TRUE(Logged("[AuthDataManager] Non-200 code during request " + _peer->BaseUrl() +
                       "api/1.0/app/check-promo response: 500"));
    // Every line is searched, not just the one above, for both the parameter's name and its value.
    for (const auto& line : _engine.logLines) {
        EXPECT_EQ(line.find("gmt="), std::string::npos) << line;
        EXPECT_EQ(line.find(request.gmt), std::string::npos) << line;
    }
}

TEST_F(PeerRepliesTest, AHungTokenRequestGivesUpAfterFiveSecondsAndTheQueueGoesOn) {
    // The client gives every request five seconds; the engine cuts that wait short here, so
    // that the time-out happens without being sat out.
    Engine::WebRequestSystem::Default().SetTimeoutLimit(0.25);
    // Set before the call, because the token is fetched first. The handler may then wait 20 s, far
    // beyond the limit of 0.25 s, so the token request is sure to time out.
    _holdTokens = true;
    Serve(200, R"({"title":"Mug"})");
    Captured reply;
    Api().GetFeaturedReward(reply.Callback());
    ASSERT_TRUE(RunUntilDone(reply, 60));
    // Lets the waiting token handler finish now instead of sitting out its 20 s.
    _peer->Gate().Open();
    ASSERT_FALSE(_sent.empty());
    // The recorded value is the time-out the client asked for, not the shorter limit that took
    // effect.
    EXPECT_EQ(_sent[0].timeout, 5.0) << "the token request's own time-out";
    EXPECT_TRUE(reply.success) << "the request after the failed token fetch still goes out";
    EXPECT_FALSE(_sawToken) << "without a token, the request leaves without the header";
    EXPECT_FALSE(Api().HasAccessToken());
    EXPECT_EQ(SentPaths(), (std::vector<std::string>{"token", "/v8/rewards/featured"}));
}

}  // namespace
