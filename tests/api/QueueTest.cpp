// The request queue against the real service: access tokens, order, one request at a time.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/api/AuthDataManager.h"
#include "engine/app/AppLoop.h"
#include "engine/net/WebRequestSystem.h"
#include "tests/api/support/ApiFixture.h"

using namespace Obrin::QELWorld;
using namespace QelApiTest;

namespace {

using QueueTest = ApiFixture;

// One frame that lasts pSeconds on the simulated clock and does not wait for the network: the
// client's clock moves on while the service, on real time, has hardly noticed.
void LongFrame(float pSeconds) {
    auto& loop = Engine::AppLoop::Instance();
    float step = loop.FixedStep();
    loop.SetFixedStep(pSeconds);
    loop.Step(pSeconds);
    loop.SetFixedStep(step);
}

TEST_F(QueueTest, TwoRequestsQueuedInOneFrameWithoutATokenLeaveTokenFirstTokenSecond) {
    Captured first, second;
    Api().GameData({}, first.Callback());
    Api().GetFeaturedReward(second.Callback());
    ASSERT_TRUE(RunUntilDone(second));

    EXPECT_EQ(SentPaths(),
              (std::vector<std::string>{"token", "/v8/game/load", "token", "/v8/rewards/featured"}));
    ASSERT_EQ(_sent.size(), 4u);
    EXPECT_FALSE(_sent[0].token.has_value()) << "no token is held while the first one is fetched";
    ASSERT_TRUE(_sent[1].token && _sent[3].token);
    EXPECT_NE(*_sent[1].token, *_sent[3].token) << "each request leaves with the token held when it is sent";
    EXPECT_TRUE(first.success && second.success);
    EXPECT_NE(first.data.As<GameLoadResponse>(), nullptr);
    EXPECT_NE(second.data.As<FeaturedRewardResponse>(), nullptr);
}

TEST_F(QueueTest, RequestsLeaveOneAtATimeInTheOrderTheyWereQueued) {
    Captured warmUp;
    Api().GetFeaturedReward(warmUp.Callback());
    ASSERT_TRUE(RunUntilDone(warmUp));
    _sent.clear();

    std::vector<int> callbackOrder;
    size_t mostInFlight = 0;
    auto note = [&](int pIndex) {
        return RequestCallbackDelegate(
            [&, pIndex](const ApiData&, bool, const FailureDetailsPtr&) { callbackOrder.push_back(pIndex); });
    };
    Api().GameData({}, note(0));
    Api().GetFeaturedReward(note(1));
    Api().DebugCall(note(2));
    Api().SegmentData({}, note(3));
    Api().GameData({}, note(4));
    ASSERT_TRUE(_engine.RunUntil([&] {
        mostInFlight = std::max(mostInFlight, Engine::WebRequestSystem::Default().ActiveCount());
        return callbackOrder.size() == 5;
    }));
    EXPECT_EQ(SentPaths(),
              (std::vector<std::string>{"/v8/game/load", "/v8/rewards/featured", "/v8/deviceanalyzer/details",
                                        "/v8/segmentation/details", "/v8/game/load"}));
    EXPECT_EQ(callbackOrder, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(mostInFlight, 1u);
}

TEST_F(QueueTest, ACallbackMayQueueARequestThatLeavesAfterTheOnesAlreadyQueued) {
    Captured warmUp, later;
    Api().GetFeaturedReward(warmUp.Callback());
    ASSERT_TRUE(RunUntilDone(warmUp));
    _sent.clear();
    Api().GameData(
        {}, [&](const ApiData&, bool, const FailureDetailsPtr&) { Api().DebugCall(later.Callback()); });
    Api().GetFeaturedReward({});
    ASSERT_TRUE(RunUntilDone(later));
    EXPECT_EQ(SentPaths(), (std::vector<std::string>{"/v8/game/load", "/v8/rewards/featured",
                                                     "/v8/deviceanalyzer/details"}));
}

// Failed sign-ins are slowed down by the service: a slow request holds the queue while the
// client's token lifetime runs out (on the client's clock, moved on past it in one frame).
class TokenExpiryTest : public ApiFixture {
protected:
    std::vector<std::string> ServiceSettings() const override {
        return {"token.expiresIn=2", "login.slowdownAfter=0", "login.delayMs=200", "login.maxDelayMs=200"};
    }
};

TEST_F(TokenExpiryTest, ATokenThatExpiresWhileRequestsWaitIsSentUntilARequestFetchesANewOne) {
    LoginRequest wrong;
    wrong.Em = UniqueEmail("slow");
    wrong.Password = "not-the-password";
    Captured warmUp, fetchedAgain, last;
    Api().GetFeaturedReward(warmUp.Callback());
    ASSERT_TRUE(RunUntilDone(warmUp));
    _sent.clear();
    Api().Login(wrong, {}, false);  // answered at once, and makes the next attempt wait
    Api().Login(wrong, {}, false);  // held by the service while the token runs out
    // Its callback queues a request while two others still wait: from then on they leave
    // without a token until the new one arrives.
    Api().GetFeaturedReward(
        [&](const ApiData&, bool, const FailureDetailsPtr&) { Api().DebugCall(fetchedAgain.Callback()); });
    Api().GameData({}, last.Callback());
    Api().SegmentData({}, {});
    ASSERT_TRUE(_engine.RunUntil([&] { return _sent.size() == 2; }));
    ASSERT_GT(Api().AccessTokenTimeout(), 0) << "the token is still valid when the slow sign-in leaves";
    LongFrame(3);
    ASSERT_TRUE(RunUntilDone(fetchedAgain, 60));

    EXPECT_EQ(SentPaths(), (std::vector<std::string>{
                               "/v8/auth/login", "/v8/auth/login", "/v8/rewards/featured", "/v8/game/load",
                               "/v8/segmentation/details", "token", "/v8/deviceanalyzer/details"}));
    ASSERT_EQ(_sent.size(), 7u);
    ASSERT_TRUE(_sent[0].token.has_value());
    const std::string oldToken = *_sent[0].token;
    EXPECT_LT(_sent[2].tokenTimeout, 0) << "the token had run out when the request left";
    EXPECT_EQ(_sent[2].token, oldToken) << "an expired token is still sent until a fetch is queued";
    EXPECT_FALSE(_sent[3].token.has_value()) << "no token between the new fetch and its reply";
    EXPECT_FALSE(_sent[4].token.has_value());
    ASSERT_TRUE(_sent[6].token.has_value());
    EXPECT_NE(*_sent[6].token, oldToken);
    EXPECT_TRUE(last.done);
}

// The service forgets its tokens (it starts again on the same address with a fresh database)
// while the client still counts its token as valid.
using TokenRefusedTest = ApiFixture;

TEST_F(TokenRefusedTest, ATokenTheServiceRefusesIsDroppedSoThatTheNextRequestFetchesAnother) {
    Captured first, refused, after;
    Api().GetFeaturedReward(first.Callback());
    ASSERT_TRUE(RunUntilDone(first));
    ASSERT_TRUE(first.success);
    _service->Kill();
    for (const char* file : {"/qelworld.db", "/qelworld.db-wal", "/qelworld.db-shm"})
        std::filesystem::remove(_service->DataDir() + file);
    ASSERT_TRUE(_service->Start()) << _service->StartError();
    ASSERT_GT(Api().AccessTokenTimeout(), 0) << "the client still counts the token as valid";

    Api().GetFeaturedReward(refused.Callback());
    ASSERT_TRUE(RunUntilDone(refused));
    EXPECT_FALSE(refused.success);
    ASSERT_NE(refused.data.As<ErrorResponse>(), nullptr);
    EXPECT_EQ(refused.data.As<ErrorResponse>()->code, 401);
    EXPECT_FALSE(Api().HasAccessToken());

    Api().GetFeaturedReward(after.Callback());
    ASSERT_TRUE(RunUntilDone(after));
    EXPECT_TRUE(after.success);
    EXPECT_EQ(SentPaths(), (std::vector<std::string>{"token", "/v8/rewards/featured", "/v8/rewards/featured",
                                                     "token", "/v8/rewards/featured"}));
}

}  // namespace
