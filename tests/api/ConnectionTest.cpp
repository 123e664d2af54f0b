// The connectivity check against the service's /health, an unreachable address and a device
// without a network.
#include <gtest/gtest.h>

#include "app/net/ConnectionManager.h"
#include "engine/core/World.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "tests/api/support/ApiFixture.h"

using namespace Obrin::QELWorld;
using namespace QelApiTest;

namespace {

// Checks ConnectionManager against the fixture's service, against an address where nothing answers
// and with the network reported as absent. A completion observer notes the path of each finished
// web request in _checked, so a test can tell how many checks went out and where. Requests and the
// repeat timer move on only while the test runs the engine, which is why results are awaited with
// RunUntil or Advance.
class ConnectionTest : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        Engine::WebRequestSystem::Default().SetCompletionObserver([this](const Engine::WebRequest& pRequest) {
            _checked.push_back(Engine::WebRequest::PathOf(pRequest.Url()));
        });
    }
    void TearDown() override {
        // The probe is shared by the whole process, so a replaced one would make later tests
        // believe there is no network.
        ConnectionManager::SetReachabilityProbe(nullptr);
        ApiFixture::TearDown();
    }
    std::vector<std::string> _checked;
};

TEST_F(ConnectionTest, TheServiceHealthCountsAsConnectedAndIsCheckedEveryMinute) {
    EXPECT_EQ(ConnectionManager::CheckUrl(), _service->Url() + "health");
    EXPECT_FALSE(ConnectionManager::IsConnected());
    ConnectionManager::Create();
    ASSERT_TRUE(_engine.RunUntil([] { return ConnectionManager::IsConnected(); }));
    // While connected, the network is not to blame for an error, so the message points to the
    // server.
    EXPECT_EQ(ConnectionManager::ConnectionErrorMsg(), ConnectionManager::POPUP_ERROR_SERVER_MAINTENANCE);
    EXPECT_EQ(_checked, std::vector<std::string>{"/health"});

    // Stops just short of the interval, where no second check may have happened yet; the two
    // further seconds then cross it.
    _engine.Advance(ConnectionManager::CHECK_INTERVAL - 1);
    EXPECT_EQ(_checked.size(), 1u);
    _engine.Advance(2);
    // The timer only sends the request, and its answer takes further frames to arrive.
    ASSERT_TRUE(_engine.RunUntil([&] { return _checked.size() == 2; }));

    bool reported = false, result = false;
    ConnectionManager::Instance()->CheckConnection([&](bool pConnected) {
        reported = true;
        result = pConnected;
    });
    ASSERT_TRUE(_engine.RunUntil([&] { return reported; }));
    EXPECT_TRUE(result);
}

TEST_F(ConnectionTest, AnUnreachableAddressCountsAsNoNetwork) {
    ConnectionManager::Create();
    // Waits for a good state first, so that the later false shows a change and not merely the
    // initial value.
    ASSERT_TRUE(_engine.RunUntil([] { return ConnectionManager::IsConnected(); }));
    // Port 1 on loopback: nothing listens there.
    ConnectionManager::SetCheckUrl("https://127.0.0.1:1/health");
    // Starts as true, the opposite of what is expected, so only the callback can make it false.
    bool reported = false, result = true;
    ConnectionManager::Instance()->CheckConnection([&](bool pConnected) {
        reported = true;
        result = pConnected;
    });
    ASSERT_TRUE(_engine.RunUntil([&] { return reported; }));
    EXPECT_FALSE(result);
    EXPECT_FALSE(ConnectionManager::IsConnected());
    EXPECT_EQ(ConnectionManager::ConnectionErrorMsg(), ConnectionManager::POPUP_ERROR_CHECK_INTERNET);
}

TEST_F(ConnectionTest, WithoutNetworkReachabilityNoRequestIsSent) {
    ConnectionManager::SetReachabilityProbe([] { return false; });
    ConnectionManager::Create();
    bool reported = false, result = true;
    ConnectionManager::Instance()->CheckConnection([&](bool pConnected) {
        reported = true;
        result = pConnected;
    });
    // The engine has not been stepped since the call, so the callback must have run inside
    // CheckConnection.
    EXPECT_TRUE(reported) << "answered at once";
    EXPECT_FALSE(result);
    // Gives a request sent by mistake the time to finish and be noted.
    _engine.Advance(1);
    EXPECT_TRUE(_checked.empty());
}

TEST_F(ConnectionTest, ASecondManagerRemovesItself) {
    ConnectionManager* first = ConnectionManager::Create();
    Engine::GameObject* other = Engine::GameObject::Create("Other");
    other->AddComponent<ConnectionManager>();
    // The second manager is gone after one frame, and its whole object with it, not just the
    // component; the first stays the instance.
    _engine.StepFrame();
    EXPECT_EQ(ConnectionManager::Instance(), first);
    EXPECT_EQ(Engine::World::Instance().FindRoot("Other"), nullptr);
}

}  // namespace
