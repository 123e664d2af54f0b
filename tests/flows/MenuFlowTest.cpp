// The side menu in the booted app against the real service, opened with the header's menu
// button: the help, privacy and terms pages from the game data open in the web view above it, and
// the menu goes when the header slides out at a view change; an http:// page from the game data
// is refused and logged; the sign-out signs the member out here and at the service, so that the
// next start signs nobody in; the sound switch silences the mix and brings it back, and what it
// stored holds at the next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/api/AuthDataManager.h"
#include "app/api/SessionKeys.h"
#include "app/audio/AudioManager.h"
#include "app/frame/Constants.h"
#include "app/frame/Notifications.h"
#include "app/frame/ViewToken.h"
#include "app/hud/HamburgerMenuController.h"
#include "app/hud/PersistentHUD.h"
#include "app/hud/TrustArcManager.h"
#include "app/launch/ScriptRunner.h"
#include "app/views/ViewManager.h"
#include "app/world/ViewWorldMap.h"
#include "engine/audio/AudioSystem.h"
#include "engine/layout/Template.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/WebView.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "mvc/Facade.h"
#include "tests/flows/support/AppFlow.h"
#include "tests/support/Pointer.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

// A test calls LaunchToMap first, then OpenMenu, then TapOption; each step relies on what the one
// before it left, above all on _menu being set.
class MenuFlowTest : public AppFlow {
protected:
    std::vector<std::string> LaunchSettings() const override { return {"scaffold.viewAfterSplash=WorldMap"}; }

    // The map settled with its header in, for whoever the state folder signs in.
    void LaunchToMap() {
        // Stored at each launch, so the second start in a test that quits and relaunches meets the
        // same condition as the first.
        Launch([] { Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1); });
        // The header may not exist yet while the app boots, hence the null test here. FindMenu
        // uses PersistentHUD::Existing() without one, so this wait has to come first.
        ASSERT_TRUE(RunUntil([] {
            PersistentHUD* hud = PersistentHUD::Existing();
            return ViewManager::CurrentViewName() == ViewName::WorldMap &&
                   !ViewManager::CurrentlyTransitioning() && hud && hud->IsShown() && !hud->IsMoving();
        }));
        // A failed ASSERT only returns from the helper it stands in. The wrapper checks for that
        // and makes the caller stop as well, which is why calls to these helpers are wrapped
        // throughout.
        ASSERT_NO_FATAL_FAILURE(FindMenu());
    }
    // The menu rides on the header, under the header's root as "HamburgerMenu"; a header layout
    // that does not carry it yet gets it placed there.
    void FindMenu() {
        Engine::GameObject* header = PersistentHUD::Existing()->gameObject();
        Engine::GameObject* node = header->Find("HamburgerMenu");
        if (!node) {
            std::string error;
            node = Engine::Template::Instantiate("UI/Hud/HamburgerMenu", header, &error);
            ASSERT_NE(node, nullptr) << error;
            // Find goes by this name, so another look at the same header finds this node instead
            // of placing a second menu.
            node->SetName("HamburgerMenu");
            _app->StepFrame();
        }
        _menu = node->GetComponent<HamburgerMenuController>();
        ASSERT_NE(_menu, nullptr);
    }
    // Taps like a finger and lets the menu finish moving.
    void Tap(Engine::GameObject* pNode) {
        // Callers pass the result of Find straight in, so a path that no longer exists in the
        // layout fails here, before the pointer is used.
        ASSERT_NE(pNode, nullptr);
        QelTest::TapObject(pNode);
        // The next frames route the press and the release.
        _app->StepFrame();
        _app->StepFrame();
        // A menu that came out and one that went away both count as finished, and one that never
        // moved passes at once. Whoever cares which it was checks IsShown() afterwards.
        ASSERT_TRUE(RunUntil([this] { return !_menu->IsMoving(); }, 2));
    }
    void OpenMenu() {
        // The button belongs to the header, not to the menu, so its path starts at the header's
        // root and MenuNode can't be used for it.
        ASSERT_NO_FATAL_FAILURE(Tap(PersistentHUD::Existing()->gameObject()->Find("Header/ButtonMenu")));
        ASSERT_TRUE(RunUntil([this] { return _menu->IsShown() && !_menu->IsMoving(); }, 2))
            << "the menu came out";
    }
    void TapOption(const std::string& pPath) { ASSERT_NO_FATAL_FAILURE(Tap(MenuNode(pPath))); }
    Engine::GameObject* MenuNode(const std::string& pPath) const { return _menu->gameObject()->Find(pPath); }
    std::string MenuText(const std::string& pPath) const {
        Engine::GameObject* node = MenuNode(pPath);
        auto* text = node ? node->GetComponent<Engine::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    // A missing node counts as inactive. A node that is itself switched on is also reported
    // inactive while one of its parents is off.
    bool MenuActive(const std::string& pPath) const {
        Engine::GameObject* node = MenuNode(pPath);
        return node && node->activeInHierarchy();
    }
    // Keeps the order of the trace and any duplicates, so comparing the result with a full list
    // also fails on an extra or repeated entry. Lines without the key, or with a value that is no
    // string, are skipped.
    std::vector<std::string> Values(const std::string& pKind, const std::string& pKey) const {
        std::vector<std::string> values;
        for (const Json& line : Trace())
            if (line.value("kind", "") == pKind && line.contains(pKey) && line[pKey].is_string())
                values.push_back(line[pKey].get<std::string>());
        return values;
    }
    // The options in the order they were announced, for the whole trace, so expected lists must
    // name every tap on an option made so far.
    std::vector<std::string> Options() const {
        std::vector<std::string> options;
        for (const Json& line : Trace())
            if (line.value("kind", "") == "notification" &&
                line.value("name", "") == "HudMenuOptionSelected" && line["value"].is_string())
                options.push_back(line["value"].get<std::string>());
        return options;
    }
    void ClosePage() {
        Engine::GameObject* close = ScriptRunner::FindNode("//WebView/Close");
        ASSERT_NE(close, nullptr) << "the page is in front";
        QelTest::TapObject(close);
        // Waiting for zero open pages lets the next option's check for exactly one page count only
        // the page it opened itself.
        ASSERT_TRUE(RunUntil([] { return Engine::WebView::OpenCount() == 0; }, 2));
    }

    // The loudest moment of the mix over the next pSeconds (from the next frame's mix on).
    float PeakOver(double pSeconds) {
        // Runs one frame first, so that a level left over from before the last tap isn't taken as
        // the first sample.
        _app->StepFrame();
        float peak = 0;
        // The condition never holds, so the run lasts the full pSeconds and its result is ignored;
        // the lambda is there only to sample each frame. Levels of 0, 0.2 and 0.05 give a peak of
        // 0.2.
        RunUntil(
            [&peak] {
                peak = std::max(peak, Engine::AudioSystem::Default().LastPeak());
                return false;
            },
            pSeconds);
        return peak;
    }
    // A switched-off volume is stored as 0, so the fallback is -1: a setting that was never
    // written can't pass for one that is off.
    static float Stored(Obrin::Core::AudioManager::AudioSettings pSetting) {
        return Engine::PlayerPrefs::GetFloat(Obrin::Core::AudioManager::SettingKey(pSetting), -1);
    }

    // Not owned here. It points into the header of the current run, and after Quit() it must not
    // be used until LaunchToMap has set it again.
    HamburgerMenuController* _menu = nullptr;
};

TEST_F(MenuFlowTest, TheHelpPrivacyAndTermsOptionsOpenTheGameDatasPagesAboveTheMenu) {
    ASSERT_NO_FATAL_FAILURE(LaunchToMap());
    const std::string service = _service->Url();
    // Checked before any tap, so that missing game data shows up here and not as a wrong page
    // later. The page name is appended directly, so Url() has to end in a slash.
    ASSERT_EQ(Constants::FAQ_URL(), service + "help") << "the map took the pages from the game data";
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    EXPECT_TRUE(MenuActive("Menu/Account/SignIn")) << "a guest is offered the sign-in";
    EXPECT_FALSE(MenuActive("Menu/SignOutGroup"));
    EXPECT_EQ(MenuText("Menu/Version"), "1.0.0");

    for (const char* option : {"Menu/FAQ", "Menu/Privacy", "Menu/Terms", "Menu/AdPreferences"}) {
        SCOPED_TRACE(option);
        ASSERT_NO_FATAL_FAILURE(TapOption(option));
        EXPECT_EQ(Engine::WebView::OpenCount(), 1);
        EXPECT_TRUE(_menu->IsShown()) << "the page opens above the open menu";
        ASSERT_NO_FATAL_FAILURE(ClosePage());
        EXPECT_TRUE(_menu->IsShown());
    }
    // The trace is expected to hold this address without its query, so the expected value is cut
    // the same way.
    const std::string adPreferences = Engine::UrlOpener::WithoutQuery(TrustArcManager::GetURL());
    EXPECT_EQ(Values("open-url", "url"), (std::vector<std::string>{service + "help", service + "privacy",
                                                                   service + "terms", adPreferences}));
    EXPECT_EQ(Options(),
              (std::vector<std::string>{"FAQ", "Privacy Policy", "Terms of Use", "Ad Preferences"}));
    // Searches each trace line in its serialised form, so the token is found whichever field it
    // might turn up in.
    for (const Json& line : Trace())
        EXPECT_EQ(line.dump().find(TrustArcManager::TRUSTE_ACCESS_TOKEN), std::string::npos) << line.dump();

    // A view change slides the header out, and the open menu goes with it.
    Mvc::Facade::Instance().SendNotification(
        Notifications::VIEW_MANAGER_LOAD_VIEW,
        Mvc::Body(std::make_shared<ViewToken>(ViewName::Home, ViewToken::Steps{})));
    // No frame is run between the notification and this check, so the menu has to be hidden within
    // the SendNotification call itself.
    EXPECT_FALSE(_menu->IsShown());
    EXPECT_GE(Find("notification", "name", "HudSlidOut"), 0);
}

TEST_F(MenuFlowTest, TheSoundSwitchSilencesTheMixAndTurnsItBackOnAndTheNextStartKeepsIt) {
    using Setting = Obrin::Core::AudioManager::AudioSettings;
    // The two limits leave a gap on purpose-free ground: a peak of 0.005 passes neither as audible
    // nor as silent.
    constexpr float AUDIBLE = 0.01f, SILENT = 0.001f;
    ASSERT_NO_FATAL_FAILURE(LaunchToMap());
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    EXPECT_GT(PeakOver(1), AUDIBLE) << "the map's music plays";

    ASSERT_NO_FATAL_FAILURE(TapOption("Menu/Sound"));
    // The peak is a maximum, so a single frame at 0.001 or above within the two seconds fails
    // this.
    EXPECT_LT(PeakOver(2), SILENT);
    EXPECT_EQ(Stored(Setting::MUSIC_VOL), 0);
    EXPECT_EQ(Stored(Setting::SOUND_VOL), 0);
    ASSERT_NO_FATAL_FAILURE(TapOption("Menu/Sound"));
    EXPECT_GT(PeakOver(1), AUDIBLE);
    EXPECT_EQ(Stored(Setting::MUSIC_VOL), 1);
    EXPECT_EQ(Stored(Setting::SOUND_VOL), 1);
    // Leaves the volumes stored as 0, which is the state the next start has to pick up.
    ASSERT_NO_FATAL_FAILURE(TapOption("Menu/Sound"));
    EXPECT_EQ(Options(), (std::vector<std::string>{"Sound OFF", "Sound ON", "Sound OFF"}));
    EXPECT_TRUE(_menu->IsShown()) << "the switch keeps the menu open";

    Quit();
    ASSERT_NO_FATAL_FAILURE(LaunchToMap());
    EXPECT_EQ(Stored(Setting::MUSIC_VOL), 0);
    // Read before the menu is opened, so that opening it can't be what applies the stored volume.
    EXPECT_EQ(Obrin::Core::AudioManager::BGM()->GetBaseVolume(), 0)
        << "the stored volumes apply from the start";
    EXPECT_LT(PeakOver(2), SILENT);
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    EXPECT_EQ(MenuNode("Menu/Sound/Switch")->GetComponent<Engine::Slider>()->value(), 0)
        << "the switch shows it off";
}

// The service names its pages on a plain-HTTP address.
class MenuFlowHttpPagesTest : public MenuFlowTest {
protected:
    std::vector<std::string> ServiceSettings() const override {
        return {"server.publicUrl=http://pages.qelworld.test/"};
    }
};

TEST_F(MenuFlowHttpPagesTest, AnHttpPageFromTheGameDataIsRefusedAndLogged) {
    ASSERT_NO_FATAL_FAILURE(LaunchToMap());
    // Makes sure the plain-HTTP address has reached the app; without it the refusal below would
    // prove nothing about such a page.
    ASSERT_EQ(Constants::FAQ_URL(), "http://pages.qelworld.test/help");
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    ASSERT_NO_FATAL_FAILURE(TapOption("Menu/FAQ"));
    EXPECT_EQ(Engine::WebView::OpenCount(), 0);
    EXPECT_TRUE(Values("open-url", "url").empty());
    bool logged = false;
    // Looks for the message anywhere in a log text and at any place in the log, and one match is
    // enough.
    for (const std::string& text : Values("log", "text"))
        logged =
            logged || text.find("refused to open 'http://pages.qelworld.test/help'") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(_menu->IsShown());
}

TEST_F(MenuFlowTest, SignOutFromTheMenuSignsTheMemberOutHereAndAtTheService) {
    std::string out;
    // Signs in before the app starts, so the launch below has to find the member in the stored
    // state. The command's output is shown if it doesn't return 0.
    ASSERT_EQ(
        Account({"login", "--email", "player@qelworld.test", "--password", "Explorer#2024", "--remember"},
                &out),
        0)
        << out;
    ASSERT_NO_FATAL_FAILURE(LaunchToMap());
    // The map can settle before the member's details have arrived, and the reference taken below
    // needs them to be there.
    ASSERT_TRUE(RunUntil([] { return AuthDataManager::Existing()->GetMemberDetails() != nullptr; }, 10));
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    EXPECT_FALSE(MenuActive("Menu/Account/SignIn"));
    EXPECT_TRUE(MenuActive("Menu/SignOutGroup"));
    // Refers to the manager's own details, so it is used only before the sign-out, after which
    // GetMemberDetails() returns null.
    const MemberDetailResponse& member = *AuthDataManager::Existing()->GetMemberDetails();
    EXPECT_EQ(MenuText("Menu/Account/UserName"), member.FirstName + " " + member.LastName);
    EXPECT_EQ(MenuText("Menu/Account/Email"), "player@qelworld.test");

    ASSERT_NO_FATAL_FAILURE(TapOption("Menu/SignOutGroup/SignOut"));
    EXPECT_FALSE(_menu->IsShown());
    // The service is told by a request that may finish after the menu has gone, so the test waits
    // for its trace line. Find gives the line's index, or -1 if there is none, so the index used
    // next is valid.
    ASSERT_TRUE(RunUntil([this] { return Find("http", "path", "/v8/auth/logout") >= 0; }, 10));
    EXPECT_EQ(Trace()[static_cast<size_t>(Find("http", "path", "/v8/auth/logout"))].value("status", 0.0),
              200);
    EXPECT_EQ(AuthDataManager::Existing()->GetMemberDetails(), nullptr);
    EXPECT_TRUE(AuthDataManager::Existing()->EMH().empty());
    // The key has to be present and hold 0; the fallback of -1 would show that it is missing.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(SessionKeys::IS_LOGIN_KEY, -1), 0);
    EXPECT_EQ(Options(), std::vector<std::string>{"Sign Out"});

    // The map comes back for a guest, and so does the sign-in.
    ASSERT_TRUE(RunUntil([] {
        PersistentHUD* hud = PersistentHUD::Existing();
        return ViewManager::CurrentViewName() == ViewName::WorldMap &&
               !ViewManager::CurrentlyTransitioning() && hud->IsShown() && !hud->IsMoving();
    }));
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    EXPECT_TRUE(MenuActive("Menu/Account/SignIn"));
    EXPECT_FALSE(MenuActive("Menu/SignOutGroup"));

    Quit();
    ASSERT_NO_FATAL_FAILURE(LaunchToMap());
    EXPECT_EQ(Find("http", "path", "/v8/auth/login"), -1) << "the next start signs nobody in";
    EXPECT_EQ(Find("http", "path", "/v8/user/details/all"), -1);
    EXPECT_EQ(AuthDataManager::Existing()->CheckRegLevel(), -1);
}

}  // namespace
