// The side menu's movements: shown by the header's menu button, hidden by the blocker, the close
// button and the header's slide-out, with the blocker's colour and its hold on touches; and what
// it shows a player who is not signed in.
#include <functional>

#include "engine/core/RectLayout.h"
#include "engine/ui/Text.h"
#include "tests/hud/HamburgerMenuFixture.h"

using namespace HamburgerMenuTest;

namespace {

using Menu = HamburgerMenuController;

class HamburgerMenuShowTest : public MenuFixture {
protected:
    // The menu's place for an offset: measured from the middle of its parent.
    float Place(float pOffset) const {
        // The offsets count from the parent's left edge, positions from its middle, so half the
        // width comes off: in a parent 1080 wide, an offset of 40 gives 40 - 540 = -500.
        return pOffset - Engine::RectLayout::Size(Node("Menu")->parent()).x / 2;
    }
    // Place and colour are compared with their final values, so let the movement end before
    // calling this or ExpectShown. Both buttons must be off as well as the blocker's hold on
    // touches.
    void ExpectHidden() {
        EXPECT_FALSE(_menu->IsShown());
        EXPECT_FLOAT_EQ(MenuX(), Place(Menu::MENU_IN_POS));
        EXPECT_EQ(Blocker()->color(), Menu::BLOCKER_HIDDEN_COLOR);
        EXPECT_FALSE(Blocker()->raycastTarget()) << "a hidden menu lets every touch through";
        EXPECT_FALSE(ButtonAt("Blocker")->interactable());
        EXPECT_FALSE(ButtonAt("Menu/Close")->interactable());
    }
    void ExpectShown() {
        EXPECT_TRUE(_menu->IsShown());
        EXPECT_FLOAT_EQ(MenuX(), Place(Menu::MENU_OUT_POS));
        EXPECT_EQ(Blocker()->color(), Menu::BLOCKER_SHOWN_COLOR);
        EXPECT_TRUE(Blocker()->raycastTarget());
        EXPECT_TRUE(ButtonAt("Blocker")->interactable());
        EXPECT_TRUE(ButtonAt("Menu/Close")->interactable());
    }
};

TEST_F(HamburgerMenuShowTest, StartsOutOfSightAndComesOutWhenTheHeadersMenuButtonIsPressed) {
    ExpectHidden();
    Mvc::Facade::Instance().SendNotification(N::HUD_MENU_BUTTON_PRESSED);
    // Six frames land inside the movement: the checks below need a menu that has left its place
    // and not yet arrived. The lower bound allows 100 units of slack; the blocker's alpha must lie
    // strictly between hidden and shown.
    Frames(6);
    EXPECT_GT(MenuX(), Place(Menu::MENU_IN_POS) - 100) << "the menu is on its way";
    EXPECT_LT(MenuX(), Place(Menu::MENU_OUT_POS));
    EXPECT_GT(Blocker()->color().a, 0);
    EXPECT_LT(Blocker()->color().a, Menu::BLOCKER_SHOWN_COLOR.a);
    Settle();
    ExpectShown();
    EXPECT_TRUE(reported.empty()) << "showing the menu is no option";
}

TEST_F(HamburgerMenuShowTest, TheBlockerTheCloseButtonAndTheHeadersSlideOutHideIt) {
    // Three ways to the same end, kept as functions so that one loop opens the menu, applies one
    // of them and checks the full hidden state.
    const std::vector<std::pair<std::string, std::function<void()>>> hiders = {
        {"the blocker", [this] { Press("Blocker"); }},
        {"the close button", [this] { Press("Menu/Close"); }},
        {"the header sliding out", [] { Mvc::Facade::Instance().SendNotification(N::HUD_SLID_OUT); }},
    };
    for (const auto& [what, hide] : hiders) {
        SCOPED_TRACE(what);
        Open();
        ExpectShown();
        hide();
        Settle();
        ExpectHidden();
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(HamburgerMenuShowTest, ASecondRequestWhileMovingTurnsTheMovementAround) {
    Mvc::Facade::Instance().SendNotification(N::HUD_MENU_BUTTON_PRESSED);
    Frames(6);
    Mvc::Facade::Instance().SendNotification(N::HUD_SLID_OUT);
    Settle();
    ExpectHidden();
    // The menu button is no toggle: a second press during the movement still ends with the menu
    // shown, whereas the header's slide-out above turned it back.
    Mvc::Facade::Instance().SendNotification(N::HUD_MENU_BUTTON_PRESSED);
    Frames(6);
    Mvc::Facade::Instance().SendNotification(N::HUD_MENU_BUTTON_PRESSED);
    Settle();
    ExpectShown();
}

TEST_F(HamburgerMenuShowTest, APlayerWhoIsNotSignedInIsOfferedTheSignInWithTheAppsVersion) {
    Open();
    EXPECT_TRUE(Active("Menu/Account/SignIn"));
    EXPECT_FALSE(Active("Menu/Account/UserName"));
    EXPECT_FALSE(Active("Menu/Account/Email"));
    EXPECT_FALSE(Active("Menu/SignOutGroup"));
    // The version comes from the settings that the fixture gave to the application proxy.
    EXPECT_EQ(Node("Menu/Version")->GetComponent<Engine::Text>()->text(), VERSION);
}

}  // namespace
