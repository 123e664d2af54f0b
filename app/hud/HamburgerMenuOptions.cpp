// The side menu's options and its sound switch.
#include <cmath>
#include <limits>
#include <sstream>

#include "app/api/AuthDataManager.h"
#include "app/api/SessionKeys.h"
#include "app/audio/AudioManager.h"
#include "app/frame/Constants.h"
#include "app/frame/PopupLiteRegToken.h"
#include "app/frame/RDebug.h"
#include "app/frame/RegistrationAccess.h"
#include "app/frame/ViewToken.h"
#include "app/hud/HamburgerMenuController.h"
#include "app/hud/HamburgerMenuMediator.h"
#include "app/hud/TrustArcManager.h"
#include "app/ui/WebViewHandler.h"
#include "engine/core/Settings.h"
#include "engine/layout/Template.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Slider.h"

namespace Obrin::QELWorld {

namespace {

// A stream writes the shortest form, "1" or "0.5", where std::to_string would give "1.000000".
std::string HamburgerMenuVolumeText(float pVolume) {
    std::ostringstream out;
    out << pVolume;
    return out.str();
}

}  // namespace

bool HamburgerMenuController::IsDevelopmentBuild() {
    // Without the setting the build counts as no development build, so the debug menu stays away
    // by default.
    return Engine::Settings::Instance().BoolOr(DEVELOPMENT_BUILD_SETTING, false);
}

// Must run after Awake has filled _bindings and before the listeners are registered, or the debug
// button would stay without a handler.
void HamburgerMenuController::SetUpDebugEntry() {
    Engine::Button* button = _openDebugMenuButton.Get();
    if (!button) return;
    Engine::GameObject* entry = button->gameObject();
    // The entry's group when it has one of its own, else the button alone.
    if (Engine::GameObject* parent = entry->parent();
        parent && parent != _menu.Get() && parent != gameObject())
        entry = parent;
    const bool development = IsDevelopmentBuild();
    entry->SetActive(development);
    // The button is switched as well as its group, since it may be inactive inside an active
    // group.
    button->gameObject()->SetActive(development);
    if (development) _bindings.push_back({&_openDebugMenuButton, &HamburgerMenuController::OnOpenDebugMenu});
}

void HamburgerMenuController::OnOpenDebugMenu() {
    // Checked again because the method is public and can be called without the button.
    if (!IsDevelopmentBuild()) return;
    Engine::GameObject* parent = gameObject()->parent();
    std::string error;
    // Built under this object's parent, as a sibling of the side menu, or under this object if it
    // has no parent.
    if (!Engine::Template::Instantiate(_debugMenuTemplate, parent ? parent : gameObject(), &error))
        RDebug::LogError("The debug menu could not be built: " + error);
}

void HamburgerMenuController::OpenPage(const std::string& pAddress) {
    // None while the app is quitting.
    if (WebViewHandler* pages = WebViewHandler::Instance()) pages->OpenURL(pAddress);
}

void HamburgerMenuController::OnSignIn() {
    // Set before the popup is requested, so that the path is in place when the popup opens.
    RegistrationAccess::LiteRegPath = SIGN_IN_ACCESS_PATH;
    if (_mediator)
        _mediator->RequestPopup(
            std::make_shared<PopupLiteRegToken>(PopupName::PopupLiteReg, nullptr, LiteRegState::SignIn));
    HideMenu();
    Report(OPTION_SIGN_IN);
}

// The cleared login flag is saved at once, so it does not depend on a later save. The member texts
// are not touched here: ShowMember sorts them out at the next opening.
void HamburgerMenuController::OnSignOut() {
    AuthDataManager::Instance()->Logout();
    Engine::PlayerPrefs::SetInt(SessionKeys::IS_LOGIN_KEY, 0);
    Engine::PlayerPrefs::Save();
    HideMenu();
    Report(OPTION_SIGN_OUT);
}

void HamburgerMenuController::OnHome() {
    if (_mediator)
        _mediator->RequestLoadView(std::make_shared<ViewToken>(ViewName::WorldMap, ViewToken::Steps{}));
    HideMenu();
    Report(OPTION_HOME);
}

void HamburgerMenuController::OnHowItWorks() {
    if (_mediator) _mediator->RequestPopup(std::make_shared<PopupToken>(PopupName::PopupFirstTime));
    HideMenu();
    Report(OPTION_HOW_IT_WORKS);
}

// The pages open above the menu, which stays out for when they close.
void HamburgerMenuController::OnFaq() {
    OpenPage(Constants::FAQ_URL());
    Report(OPTION_FAQ);
}

void HamburgerMenuController::OnPrivacy() {
    OpenPage(Constants::PRIVACY_URL());
    Report(OPTION_PRIVACY);
}

void HamburgerMenuController::OnTerms() {
    OpenPage(Constants::TERMS_URL());
    Report(OPTION_TERMS);
}

void HamburgerMenuController::OnAdPreferences() {
    OpenPage(TrustArcManager::GetURL());
    Report(OPTION_AD_PREFERENCES);
}

// Flips the switch: 1 becomes 0 and 0 becomes 1. The slider's value counts first, then the effects
// volume; with neither, current stays 0 and the press turns the sound on.
void HamburgerMenuController::OnSound() {
    float current = 0;
    if (Engine::Slider* slider = _soundSlider.Get())
        current = slider->value();
    else if (Core::SFXManager* sfx = Core::AudioManager::SFX())
        current = sfx->GetVolume();
    SetSound(1 - current);
}

void HamburgerMenuController::SetSound(float pValue) {
    if (Engine::Slider* slider = _soundSlider.Get()) slider->SetValue(pValue);
    // The smallest float step: only a switch that is all the way off mutes.
    const bool off = std::fabs(pValue) < std::numeric_limits<float>::denorm_min();
    // The volume is all or nothing: 0 gives volume 0 and "Sound OFF", while 0.3 gives volume 1 and
    // "Sound ON".
    const float volume = off ? 0.0f : 1.0f;
    Core::BGMManager* bgm = Core::AudioManager::BGM();
    Core::SFXManager* sfx = Core::AudioManager::SFX();
    if (bgm) bgm->SetBaseVolume(volume);
    if (sfx) sfx->SetVolume(volume);
    using Setting = Core::AudioManager::AudioSettings;
    // Stored even when a manager is missing, so the choice is not lost with it.
    Engine::PlayerPrefs::SetFloat(Core::AudioManager::SettingKey(Setting::MUSIC_VOL), volume);
    Engine::PlayerPrefs::SetFloat(Core::AudioManager::SettingKey(Setting::SOUND_VOL), volume);
    Engine::PlayerPrefs::Save();
    // Logs what the manager reports after the change, or the requested volume if there is no
    // manager.
    RDebug::Log("BGM Volume Updated: " + HamburgerMenuVolumeText(bgm ? bgm->GetBaseVolume() : volume));
    RDebug::Log("SFX Volume Updated: " + HamburgerMenuVolumeText(sfx ? sfx->GetVolume() : volume));
    Report(std::string(OPTION_SOUND) + (off ? "OFF" : "ON"));
}

}  // namespace Obrin::QELWorld
