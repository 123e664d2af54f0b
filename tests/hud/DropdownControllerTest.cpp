// The header's dropdown in the booted app: its states with their panels, backings and positions,
// the movements between them, taps during a movement, and the reward panel's contents.
#include <string>

#include "app/hud/DropdownController.h"
#include "app/hud/PersistentHUD.h"
#include "app/messages/GameMessages.h"
#include "tests/popups/PopupTestSupport.h"

namespace {

using namespace PopupTest;
using State = DropdownController::DropdownState;

// Works on the live header: the controller comes from PersistentHUD::Existing(), the tests drive
// it by its own calls, and Settle lets the frames run until a movement has ended.
class DropdownControllerTest : public PopupAppTest {
protected:
    // The base class boots the app, so it goes first: before that there is no header to ask for
    // its dropdown. The fatal checks end the set-up before a null pointer is used.
    void SetUp() override {
        PopupAppTest::SetUp();
        ASSERT_NE(PersistentHUD::Existing(), nullptr);
        _dropdown = PersistentHUD::Existing()->Dropdown();
        ASSERT_NE(_dropdown, nullptr);
    }
    // Paths start at the header's own object. The header is used without a check, so call this
    // only once SetUp has passed.
    static Engine::GameObject* HudNode(const std::string& pPath) {
        return PersistentHUD::Existing()->gameObject()->Find(pPath);
    }
    // A path that finds no node counts as not shown, so a lookup never crashes in the middle of a
    // list of checks.
    static bool Shown(const std::string& pPath) {
        Engine::GameObject* node = HudNode(pPath);
        return node && node->activeSelf();
    }
    static float DropY() { return HudNode("Dropdown/Anchor/DropDown")->rect().anchoredPosition.y; }
    // Runs until the movement under way has ended.
    void Settle() {
        // The wait gives up at its limit of 2 instead of hanging. A fatal check inside a helper
        // leaves just the helper, so callers wrap this in ASSERT_NO_FATAL_FAILURE to end the test
        // as well.
        ASSERT_TRUE(_app.RunUntil([this] { return !_dropdown->IsMoving(); }, 2));
    }
    // The state shows its own panel and backing and nothing else, at its position.
    void ExpectShowing(State pState) {
        const std::string name = DropdownController::StateName(pState);
        EXPECT_EQ(_dropdown->State(), pState) << name;
        EXPECT_FLOAT_EQ(DropY(), DropdownController::PositionOf(pState)) << name;
        // Each visibility is compared with a condition on the state, so one line proves both the
        // showing and the hiding. For Inactive all five conditions are false.
        EXPECT_EQ(Shown("Dropdown/Anchor/DropDown/TokenPanel"), pState == State::TokenNormal) << name;
        EXPECT_EQ(Shown("Dropdown/Anchor/DropDown/RewardsPanel"), pState == State::Rewards) << name;
        EXPECT_EQ(Shown("Dropdown/Anchor/DropDown/DailyPanel"), pState == State::TokenDaily) << name;
        // Both token states share this backing; what tells them apart is the panel and the
        // position.
        EXPECT_EQ(Shown("Header/TokenBacking"), pState == State::TokenNormal || pState == State::TokenDaily)
            << name;
        EXPECT_EQ(Shown("Header/RewardsBacking"), pState == State::Rewards) << name;
    }

    // Borrowed from the header and fetched anew for each test; the fixture never deletes it.
    DropdownController* _dropdown = nullptr;
};

TEST_F(DropdownControllerTest, EachStateDropsToItsOwnPositionWithItsPanelAndBacking) {
    ExpectShowing(State::Inactive);
    // The positions are written out here because ExpectShowing compares with PositionOf itself and
    // would follow a changed value without failing.
    const std::pair<State, float> cases[] = {
        {State::Rewards, -40}, {State::TokenNormal, 440}, {State::TokenDaily, 395}};
    for (const auto& [state, y] : cases) {
        EXPECT_FLOAT_EQ(DropdownController::PositionOf(state), y);
        _dropdown->OpenDropdown(state);
        // Checked before the wait: with no movement under way Settle would return at once.
        EXPECT_TRUE(_dropdown->IsMoving());
        ASSERT_NO_FATAL_FAILURE(Settle());
        ExpectShowing(state);
        // Closing between the cases makes each one start from Inactive, so no opening has to pass
        // through the close of another panel.
        _dropdown->CloseDropdown();
        ASSERT_NO_FATAL_FAILURE(Settle());
        ExpectShowing(State::Inactive);
    }
}

TEST_F(DropdownControllerTest, TheSameStateTwiceOpensThenClosesAndAnotherClosesFirstThenOpens) {
    _dropdown->OnTokenSelected();
    ASSERT_NO_FATAL_FAILURE(Settle());
    ExpectShowing(State::TokenNormal);
    _dropdown->OnTokenSelected();
    ASSERT_NO_FATAL_FAILURE(Settle());
    ExpectShowing(State::Inactive);

    _dropdown->OnTokenSelected();
    ASSERT_NO_FATAL_FAILURE(Settle());
    _dropdown->OnRewardsSelected();
    // The close comes first: the token panel goes up before the reward panel comes down.
    EXPECT_EQ(_dropdown->State(), State::Inactive);
    // This wait may stop between the close and the opening. The checks up to the next wait
    // therefore look at the state and the panels but leave the position alone, which is sure only
    // once the second wait is over.
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(_dropdown->State(), State::Rewards) << "the close's end opens the next state";
    EXPECT_TRUE(Shown("Dropdown/Anchor/DropDown/RewardsPanel"));
    EXPECT_FALSE(Shown("Dropdown/Anchor/DropDown/TokenPanel"));
    ASSERT_NO_FATAL_FAILURE(Settle());
    ExpectShowing(State::Rewards);
}

TEST_F(DropdownControllerTest, RequestsDuringAMovementAreIgnored) {
    _dropdown->OnTokenSelected();
    // One frame puts the requests inside the movement, and the check after it makes sure of that;
    // otherwise they would count as ordinary taps.
    Frame();
    ASSERT_TRUE(_dropdown->IsMoving());
    _dropdown->OnTokenSelected();
    _dropdown->OnRewardsSelected();
    EXPECT_EQ(_dropdown->State(), State::TokenNormal);
    // After the movement the token panel is still open: the repeated request did not close it and
    // the reward request did not replace it.
    ASSERT_NO_FATAL_FAILURE(Settle());
    ExpectShowing(State::TokenNormal);
}

TEST_F(DropdownControllerTest, TheRewardPanelShowsTheRewardWithItsPriceInTokens) {
    EXPECT_FALSE(_dropdown->HasReward());
    FeaturedRewardResponse reward;
    reward.title = "Wireless Headphones";
    reward.description = "Studio sound without the cord.";
    reward.tokens = 12000;
    reward.image = "";  // no picture to fetch: the reward shows without one
    _dropdown->SetReward(reward);
    EXPECT_TRUE(_dropdown->HasReward());
    auto text = [](const std::string& pPath) {
        Engine::GameObject* node = HudNode("Dropdown/Anchor/DropDown/RewardsPanel/" + pPath);
        auto* label = node ? node->GetComponent<Engine::Text>() : nullptr;
        return label ? label->text() : "<none>";
    };
    EXPECT_EQ(text("Title"), "Wireless Headphones");
    EXPECT_EQ(text("Description"), "Studio sound without the cord.");
    // The label is made from the plain number: 12000 gets its thousands separator and the word
    // TOKENS.
    EXPECT_EQ(text("Price/Label"), "12,000 TOKENS");
    EXPECT_FALSE(Shown("Dropdown/Anchor/DropDown/RewardsPanel/Picture/Image"));
    EXPECT_EQ(_dropdown->RewardSprite(), "");
}

}  // namespace
