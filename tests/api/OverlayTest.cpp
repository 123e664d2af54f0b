// The loading popup the client holds while overlay requests run, as the notifications show it.
#include <gtest/gtest.h>

#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "tests/api/support/ApiFixture.h"

using namespace Obrin::QELWorld;
using namespace QelApiTest;
using N = Obrin::QELWorld::Notifications;

namespace {

// Queues calls with and without the overlay, runs the queue until it is idle and reads from the
// recorded notifications when the loading popup was opened and closed. SetUp fetches a token first
// and then clears the record, so each test starts from an empty list. After the queue is idle the
// tests step one more frame before they read the steps, so that the closing notification is in the
// record.
class OverlayTest : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        // A held token keeps token requests (which never hold the popup) out of the runs below.
        Captured warmUp;
        Api().GetFeaturedReward(warmUp.Callback());
        ASSERT_TRUE(RunUntilDone(warmUp));
        ASSERT_TRUE(RunUntilIdle());
        _engine.notifications.clear();
    }
    // "open" and "close" of the loading popup, in order, with the token objects they carried.
    std::vector<std::string> PopupSteps(std::vector<std::shared_ptr<PopupToken>>* pTokens = nullptr) const {
        std::vector<std::string> steps;
        for (const auto& sent : _engine.notifications) {
            auto token = sent.body.As<PopupToken>();
            if (!token || token->GetPopupName() != PopupName::PopupLoading) continue;
            if (sent.name == N::POPUP_MANAGER_REQUEST_LOAD_POPUP) steps.push_back("open");
            if (sent.name == N::POPUP_MANAGER_REQUEST_CLOSE_POPUP) steps.push_back("close");
            // Added for any notification that carries a loading popup token, even one that is
            // neither an open nor a close, so the size check on the tokens would also catch a
            // stray third one.
            if (pTokens) pTokens->push_back(token);
        }
        return steps;
    }
};

TEST_F(OverlayTest, ARunOfOverlayRequestsKeepsOneLoadingPopupOpenUntilTheQueueIsEmpty) {
    Api().GameData({}, {});
    Api().GameData({}, {});
    Api().GameData({}, {});
    // A single frame is enough for the client to take up the first request and hold the popup.
    _engine.StepFrame();
    EXPECT_NE(Api().LoadingPopupToken(), nullptr);
    ASSERT_TRUE(RunUntilIdle());
    _engine.StepFrame();
    std::vector<std::shared_ptr<PopupToken>> tokens;
    EXPECT_EQ(PopupSteps(&tokens), (std::vector<std::string>{"open", "close"}));
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], tokens[1]) << "the close names the very token that opened it";
    EXPECT_EQ(Api().LoadingPopupToken(), nullptr);
}

TEST_F(OverlayTest, ARequestWithoutTheOverlayClosesItAndTheNextOverlayRequestOpensItAgain) {
    // The game load opens the popup, the reward call closes it, the second game load opens it, the
    // score without overlay closes it, the score with overlay opens it, and the empty queue closes
    // it: three pairs.
    Api().GameData({}, {});
    Api().GetFeaturedReward({});
    Api().GameData({}, {});
    Api().SubmitScore({}, {}, false);
    Api().SubmitScore({}, {}, true);
    ASSERT_TRUE(RunUntilIdle());
    _engine.StepFrame();
    EXPECT_EQ(PopupSteps(), (std::vector<std::string>{"open", "close", "open", "close", "open", "close"}));
}

TEST_F(OverlayTest, SignInHoldsThePopupOnlyWhenAsked) {
    LoginRequest request;
    request.Em = UniqueEmail("overlay");
    request.Password = "whatever";
    Api().Login(request, {}, false);
    ASSERT_TRUE(RunUntilIdle());
    _engine.StepFrame();
    EXPECT_TRUE(PopupSteps().empty());
    Api().Login(request, {}, true);
    ASSERT_TRUE(RunUntilIdle());
    _engine.StepFrame();
    // The record is not cleared between the two sign-ins, so this one pair belongs to the second.
    EXPECT_EQ(PopupSteps(), (std::vector<std::string>{"open", "close"}));
}

}  // namespace
