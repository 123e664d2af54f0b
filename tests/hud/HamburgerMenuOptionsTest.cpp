// The side menu's options: what each one asks for, the text it reports (to its listeners and as
// "HudMenuOptionSelected") and whether the menu goes away; the sign-out's stored flag; and the
// sound switch with both master volumes and their stored preferences.
#include <algorithm>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "app/api/SessionKeys.h"
#include "app/frame/PopupLiteRegToken.h"
#include "app/frame/RegistrationAccess.h"
#include "app/hud/TrustArcManager.h"
#include "app/messages/ApiConstants.h"
#include "engine/ui/Slider.h"
#include "tests/hud/HamburgerMenuFixture.h"

using namespace HamburgerMenuTest;

namespace {

using Menu = HamburgerMenuController;
using Setting = Obrin::Core::AudioManager::AudioSettings;

constexpr const char* FAQ = "https://pages.test/help";
constexpr const char* PRIVACY = "https://pages.test/privacy";
constexpr const char* TERMS = "https://pages.test/terms";
// Ends in a slash, and the page expected for the ad preferences is this base followed directly by
// its path, with no second slash.
constexpr const char* SERVICE = "https://127.0.0.1:8443/";

class HamburgerMenuOptionsTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // The three addresses differ, so an option that opened the wrong page would fail the test.
        Constants::SetInfoUrls(PRIVACY, TERMS, FAQ);
        ApiSettings service;
        service.BaseUrl = SERVICE;
        ApiConstants::Configure(service);
    }
    // These settings are static and outlive the fixture, so they are put back here. The base class
    // comes last because it tears down the world the menu lives in.
    void TearDown() override {
        Constants::SetInfoUrls("", "", "");
        ApiConstants::Configure({});
        RegistrationAccess::LiteRegPath = Menu::SIGN_IN_ACCESS_PATH;
        MenuFixture::TearDown();
    }
    // The stored preferences as the file on disk has them.
    nlohmann::json StoredFile() const {
        std::ifstream in(_prefsFile);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Exceptions are switched off: text that cannot be parsed, such as that of a missing file,
        // gives a discarded value, which becomes an empty object. Callers can then ask for a key
        // without checking first.
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        return parsed.is_discarded() ? nlohmann::json::object() : parsed;
    }
    // Gives -1 when the key is missing or holds no number. No expected volume is negative, so a
    // value that was never stored cannot pass for a stored 0.
    float StoredVolume(Setting pSetting) const {
        auto file = StoredFile();
        const char* key = Obrin::Core::AudioManager::SettingKey(pSetting);
        return file.contains(key) && file[key].is_number() ? file[key].get<float>() : -1;
    }
    Engine::Slider* SoundSlider() const { return Node("Menu/Sound/Switch")->GetComponent<Engine::Slider>(); }
    // Both helpers dereference what the audio manager returns, so they hold only while the one
    // created in SetUp is alive.
    static Obrin::Core::BGMManager& Music() { return *Obrin::Core::AudioManager::BGM(); }
    static Obrin::Core::SFXManager& Effects() { return *Obrin::Core::AudioManager::SFX(); }
};

TEST_F(HamburgerMenuOptionsTest, EachOptionDoesItsActionReportsItsTextAndHidesTheMenuOrKeepsItOpen) {
    // One row per option: the button's path, the text it reports, whether the menu hides, and the
    // pages that open.
    struct Case {
        const char* button;
        const char* text;
        bool hides;
        std::vector<std::string> pages;
    };
    const Case CASES[] = {
        {"Menu/Account/SignIn", "Sign In", true, {}},
        {"Menu/Home", "Home", true, {}},
        {"Menu/HowItWorks", "How It Works", true, {}},
        {"Menu/FAQ", "FAQ", false, {FAQ}},
        {"Menu/Privacy", "Privacy Policy", false, {PRIVACY}},
        {"Menu/Terms", "Terms of Use", false, {TERMS}},
        {"Menu/AdPreferences",
         "Ad Preferences",
         false,
         {"https://127.0.0.1:8443/mobile/preferences/pub/sol"}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.button);
        // Repeated for each row because the first three options hide the menu. The lists are
        // cleared after it, so what they hold comes from the press alone.
        Open();
        reported.clear();
        opened.clear();
        _recorder->options.clear();
        Press(c.button);
        Settle();
        EXPECT_EQ(reported, std::vector<std::string>{c.text});
        EXPECT_EQ(_recorder->options, std::vector<std::string>{c.text});
        EXPECT_EQ(_menu->IsShown(), !c.hides);
        EXPECT_EQ(opened, c.pages);
    }

    // The popups and views are not cleared in the loop, so they cover the whole run: the sign-in
    // comes first and "How It Works" second, while "Home" adds the one view.
    ASSERT_EQ(_recorder->popups.size(), 2u);
    auto signIn = std::dynamic_pointer_cast<PopupLiteRegToken>(_recorder->popups[0]);
    ASSERT_NE(signIn, nullptr) << "the sign-in asks for the lite registration on its sign-in page";
    EXPECT_EQ(signIn->GetPopupName(), PopupName::PopupLiteReg);
    EXPECT_EQ(signIn->state, LiteRegState::SignIn);
    EXPECT_EQ(RegistrationAccess::LiteRegPath, "HamburgerMenu");
    EXPECT_EQ(_recorder->popups[1]->GetPopupName(), PopupName::PopupFirstTime);
    ASSERT_EQ(_recorder->views.size(), 1u);
    EXPECT_EQ(_recorder->views[0]->GetViewName(), ViewName::WorldMap);
    // Compared with a token built without steps rather than with written-out values, so the check
    // follows the default if that changes.
    EXPECT_EQ(_recorder->views[0]->TransitionSteps(), ViewToken(ViewName::WorldMap, {}).TransitionSteps())
        << "home takes the default transition";
}

TEST_F(HamburgerMenuOptionsTest, TheAdPreferencePageKeepsItsAccessValuesOutOfTheLog) {
    Open();
    Press("Menu/AdPreferences");
    const std::string url = TrustArcManager::GetURL();
    // The part from the question mark on. For an address without one, find gives npos and substr
    // throws, so the test cannot go on with an unsuitable text.
    const std::string query = url.substr(url.find('?'));
    // The log reaches back to the fixture's set-up, so lines written before the press are searched
    // too.
    for (const std::string& line : log) {
        EXPECT_EQ(line.find(TrustArcManager::TRUSTE_ACCESS_TOKEN), std::string::npos) << line;
        EXPECT_EQ(line.find(TrustArcManager::TRUSTE_REFRESH_TOKEN), std::string::npos) << line;
        EXPECT_EQ(line.find(query), std::string::npos) << line;
    }
}

TEST_F(HamburgerMenuOptionsTest, SignOutForgetsTheMemberAndStopsTheSignInAtStart) {
    // Set to 1 first, so that the 0 found later must come from the sign-out.
    Engine::PlayerPrefs::SetInt(SessionKeys::IS_LOGIN_KEY, 1);
    Open();
    Press("Menu/SignOutGroup/SignOut");
    Settle();
    EXPECT_EQ(reported, std::vector<std::string>{"Sign Out"});
    EXPECT_FALSE(_menu->IsShown());
    EXPECT_EQ(std::count(_recorder->sent.begin(), _recorder->sent.end(), N::QEL_PLAYER_LOGOUT), 1);
    // The default of -1 tells a flag stored as 0 from one that was deleted.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(SessionKeys::IS_LOGIN_KEY, -1), 0);
    EXPECT_TRUE(StoredFile().contains(SessionKeys::IS_LOGIN_KEY)) << "the flag is saved at once";
    EXPECT_EQ(AuthDataManager::Instance()->QueueLength(), 0u)
        << "nobody was signed in: nothing to tell the service";
}

TEST_F(HamburgerMenuOptionsTest, TheSoundSwitchMutesAndRestoresBothVolumesAndStoresThem) {
    Open();
    EXPECT_FLOAT_EQ(SoundSlider()->value(), 1) << "the switch shows the effects volume";
    struct Step {
        float volume;
        const char* text;
    };
    // The volumes start at 1, so the first press mutes, the second restores and the third mutes
    // again, which shows that a restored sound can be switched off once more.
    for (const Step& step : {Step{0, "Sound OFF"}, Step{1, "Sound ON"}, Step{0, "Sound OFF"}}) {
        SCOPED_TRACE(step.text);
        reported.clear();
        // Cleared for each step; otherwise the third step could find the first one's "Volume
        // Updated: 0" lines.
        log.clear();
        // No frames run before the checks: the slider, both volumes and the file must have changed
        // by the time the click returns.
        Press("Menu/Sound");
        EXPECT_EQ(reported, std::vector<std::string>{step.text});
        EXPECT_FLOAT_EQ(SoundSlider()->value(), step.volume);
        EXPECT_FLOAT_EQ(Music().GetBaseVolume(), step.volume);
        EXPECT_FLOAT_EQ(Effects().GetVolume(), step.volume);
        EXPECT_FLOAT_EQ(StoredVolume(Setting::MUSIC_VOL), step.volume);
        EXPECT_FLOAT_EQ(StoredVolume(Setting::SOUND_VOL), step.volume);
        // The log writes whole volumes without decimals, so the lines to look for end in 0 or 1.
        const std::string shown = step.volume == 0 ? "0" : "1";
        auto logged = [&](const std::string& pText) {
            return std::any_of(log.begin(), log.end(), [&](const std::string& pLine) {
                return pLine.find(pText) != std::string::npos;
            });
        };
        EXPECT_TRUE(logged("BGM Volume Updated: " + shown));
        EXPECT_TRUE(logged("SFX Volume Updated: " + shown));
    }
    EXPECT_TRUE(_menu->IsShown()) << "the switch keeps the menu open";
}

TEST_F(HamburgerMenuOptionsTest, OnlyASwitchAllTheWayOffMutes) {
    // Pairs of a switch value and the volume it must give. Volumes are full or nothing: 0.25
    // leaves the slider at 0.25 but sets both to 1, and even 0.000001 counts as on, so the
    // comparison with zero allows no tolerance.
    const std::pair<float, float> CASES[] = {{0, 0}, {0.25f, 1}, {1, 1}, {1e-6f, 1}};
    for (auto [value, volume] : CASES) {
        SCOPED_TRACE(value);
        _menu->SetSound(value);
        EXPECT_FLOAT_EQ(SoundSlider()->value(), value);
        EXPECT_FLOAT_EQ(Effects().GetVolume(), volume);
        EXPECT_FLOAT_EQ(Music().GetBaseVolume(), volume);
    }
}

TEST_F(HamburgerMenuOptionsTest, OpeningTheMenuShowsTheEffectsVolumeOnTheSwitch) {
    // Changed behind the menu's back while it is hidden; the slider has to pick it up on opening.
    // The music volume is left as it was, since the switch goes by the effects.
    Effects().SetVolume(0);
    Open();
    EXPECT_FLOAT_EQ(SoundSlider()->value(), 0);
    reported.clear();
    Press("Menu/Sound");
    EXPECT_EQ(reported, std::vector<std::string>{"Sound ON"}) << "a muted app is switched on";
}

}  // namespace
