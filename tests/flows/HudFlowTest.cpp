// The header in the booted app against the real service: a member's all-time tokens in the
// header and the balance in the dropdown, the slide out at a view change and back once the map
// has come in, the token button tapped twice, and the featured reward with its picture.
#include <gtest/gtest.h>

#include <string>

#include "app/hud/DropdownController.h"
#include "app/hud/PersistentHUD.h"
#include "app/views/ViewManager.h"
#include "app/world/ViewWorldMap.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "tests/flows/support/AppFlow.h"
#include "tests/support/Pointer.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

using State = DropdownController::DropdownState;

class HudFlowTest : public AppFlow {
protected:
    // The member's tokens come from its own credit (a service of test runs), one of 56,789 tokens.
    std::vector<std::string> ServiceSettings() const override {
        return {"bank.clientCredit=true", "bank.maxCredit=100000"};
    }
    std::vector<std::string> LaunchSettings() const override { return {"scaffold.viewAfterSplash=WorldMap"}; }

    // A new member who earned 56,789 tokens and spent 1,000, signed in and on the map.
    void OpenMapAsMemberWithTokens() {
        QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("hud"));
        ASSERT_FALSE(member.Ticket.empty());
        ASSERT_NO_FATAL_FAILURE(Bank(member, "tokenbank/credit", 56789));
        ASSERT_NO_FATAL_FAILURE(Bank(member, "tokenbank/debit", 1000));
        std::string out;
        ASSERT_EQ(
            Account({"login", "--email", member.Email, "--password", member.Password, "--remember"}, &out), 0)
            << out;
        Launch([] { Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1); });
        ASSERT_TRUE(RunUntil([] {
            return ViewManager::CurrentViewName() == ViewName::WorldMap &&
                   !ViewManager::CurrentlyTransitioning() && Hud() && Hud()->IsShown() &&
                   !Hud()->IsMoving() && HudText("Header/ButtonToken/Count") != "0";
        }));
    }
    void Bank(const QelApiTest::Member& pMember, const std::string& pEndpoint, int pAmount) {
        Json body = {{"Emh", pMember.Emh}, {"Gmt", pMember.Gmt}, {"OnlineAccountToken", pMember.Gmt},
                     {"UserId", 0},        {"Amount", pAmount},  {"Text1", "HudFlowTest"}};
        std::string reply;
        ASSERT_EQ(_service->Post(pEndpoint, body.dump(), &reply), 200) << reply;
    }
    static PersistentHUD* Hud() { return PersistentHUD::Existing(); }
    static std::string HudText(const std::string& pPath) {
        Engine::GameObject* node = Hud()->gameObject()->Find(pPath);
        auto* text = node ? node->GetComponent<Engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    // Taps the header's button like a finger and waits for the dropdown's movement to end.
    void TapHeader(const std::string& pButton) {
        Engine::GameObject* button = Hud()->gameObject()->Find("Header/" + pButton);
        ASSERT_NE(button, nullptr);
        QelTest::TapObject(button);
        ASSERT_TRUE(RunUntil([] { return Hud()->Dropdown()->IsMoving(); }, 1)) << pButton << " moved nothing";
        ASSERT_TRUE(RunUntil([] { return !Hud()->Dropdown()->IsMoving(); }, 2));
    }
    // Index of the first notification pName about pView at or after pFrom; -1 when none.
    int FindViewNotification(const std::string& pName, const std::string& pView, int pFrom = 0) const {
        const auto lines = Trace();
        for (int i = pFrom; i < static_cast<int>(lines.size()); ++i)
            if (lines[i].value("kind", "") == "notification" && lines[i].value("name", "") == pName &&
                lines[i].value("value", "").find("'" + pView + "'") != std::string::npos)
                return i;
        return -1;
    }
};

TEST_F(HudFlowTest, TheHeaderShowsTheAllTimeTokensAndSlidesOutAtAViewChangeUntilTheMapIsIn) {
    ASSERT_NO_FATAL_FAILURE(OpenMapAsMemberWithTokens());
    EXPECT_EQ(HudText("Header/ButtonToken/Count"), "56,789") << "all-time tokens, not the balance";
    EXPECT_EQ(HudText("Dropdown/Anchor/DropDown/TokenPanel/Balance/Value"), "55,789");
    EXPECT_EQ(HudText("Dropdown/Anchor/DropDown/TokenPanel/AllTime/Value"), "56,789");

    // The map's view change: out as it starts, in once the map has animated in.
    const int load = FindViewNotification("ViewManagerLoadView", "WorldMap");
    ASSERT_GE(load, 0);
    const int out = Find("hud", "slide", "out", load);
    const int mapIn = FindViewNotification("ViewManagerViewAnimateInComplete", "WorldMap", load);
    const int in = Find("hud", "slide", "in", load);
    ASSERT_GE(out, 0);
    ASSERT_GE(mapIn, 0);
    ASSERT_GE(in, 0);
    EXPECT_LT(out, mapIn);
    EXPECT_GT(in, mapIn);
}

TEST_F(HudFlowTest, TheTokenButtonTappedTwiceOpensAndClosesTheTokenPanel) {
    ASSERT_NO_FATAL_FAILURE(OpenMapAsMemberWithTokens());
    ASSERT_NO_FATAL_FAILURE(TapHeader("ButtonToken"));
    EXPECT_EQ(Hud()->Dropdown()->State(), State::TokenNormal);
    Engine::GameObject* panel = Hud()->gameObject()->Find("Dropdown/Anchor/DropDown/TokenPanel");
    EXPECT_TRUE(panel->activeInHierarchy());
    ASSERT_NO_FATAL_FAILURE(TapHeader("ButtonToken"));
    EXPECT_EQ(Hud()->Dropdown()->State(), State::Inactive);
    EXPECT_FALSE(panel->activeInHierarchy());
}

TEST_F(HudFlowTest, TheRewardsButtonOpensTodaysFeaturedRewardWithItsPicture) {
    ASSERT_NO_FATAL_FAILURE(OpenMapAsMemberWithTokens());
    ASSERT_TRUE(RunUntil([] { return !Hud()->Dropdown()->RewardSprite().empty(); }, 10))
        << "the picture arrives";
    ASSERT_NO_FATAL_FAILURE(TapHeader("ButtonRewards"));
    EXPECT_EQ(Hud()->Dropdown()->State(), State::Rewards);
    EXPECT_NE(HudText("Dropdown/Anchor/DropDown/RewardsPanel/Title"), "");
    EXPECT_NE(HudText("Dropdown/Anchor/DropDown/RewardsPanel/Price/Label").find(" TOKENS"),
              std::string::npos);
    EXPECT_TRUE(Hud()
                    ->gameObject()
                    ->Find("Dropdown/Anchor/DropDown/RewardsPanel/Picture/Image")
                    ->activeInHierarchy());
    EXPECT_GE(Find("http", "path", "/v8/rewards/featured"), 0);
}

}  // namespace
