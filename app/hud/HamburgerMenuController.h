#pragma once
// The side menu that slides in from the left over the header: who is signed in, the app's
// version, and the options (sign in or out, home, how it works, the help, privacy, terms and
// ad-preference pages, the sound switch, and in development builds the debug menu). A
// full-screen blocker behind it darkens the screen and closes it when tapped. The header shows
// it ("HudMenuButtonPressed") and hides it whenever the header slides out ("HudSlidOut"); every
// chosen option is reported through OptionSelected and as "HudMenuOptionSelected", which the
// header tracks.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Tween.h"
#include "app/ui/ButtonBindings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/UiEvent.h"

namespace Engine {
class Button;
class Image;
class Slider;
class Text;
}  // namespace Engine

namespace Obrin::QELWorld {

class HamburgerMenuMediator;

class HamburgerMenuController : public Engine::Component {
public:
    static constexpr float MENU_IN_POS = -500.0f;
    static constexpr float MENU_OUT_POS = 0.0f;
    static constexpr float MENU_ANIMATE_TIME = 0.2f;
    static constexpr Engine::Color BLOCKER_HIDDEN_COLOR{0, 0, 0, 0};
    static constexpr Engine::Color BLOCKER_SHOWN_COLOR{0, 0, 0, 0.4f};

    // The texts the options report.
    static constexpr const char* OPTION_SIGN_IN = "Sign In";
    static constexpr const char* OPTION_SIGN_OUT = "Sign Out";
    static constexpr const char* OPTION_HOME = "Home";
    static constexpr const char* OPTION_HOW_IT_WORKS = "How It Works";
    static constexpr const char* OPTION_FAQ = "FAQ";
    static constexpr const char* OPTION_PRIVACY = "Privacy Policy";
    static constexpr const char* OPTION_TERMS = "Terms of Use";
    static constexpr const char* OPTION_AD_PREFERENCES = "Ad Preferences";
    static constexpr const char* OPTION_SOUND = "Sound ";
    static constexpr const char* SIGN_IN_ACCESS_PATH = "HamburgerMenu";
    // Only a development build offers the debug menu (and wires the header's debug buttons).
    static constexpr const char* DEVELOPMENT_BUILD_SETTING = "app.developmentBuild";
    static constexpr const char* DEBUG_MENU_TEMPLATE = "UI/Hud/DebugMenu";
    static bool IsDevelopmentBuild();

    // Hooks up the blocker, the close button and every option; safe to call more than once
    // (the menu calls it itself when it wakes, the header may call it again).
    void RegisterListeners();
    void ShowMenu();
    void HideMenu();

    void OnSignIn();
    void OnSignOut();
    void OnHome();
    void OnHowItWorks();
    void OnFaq();
    void OnPrivacy();
    void OnTerms();
    void OnAdPreferences();
    void OnSound();
    // Builds the debug menu above the side menu (development builds only).
    void OnOpenDebugMenu();
    // Sets the slider to pValue, both master volumes to 0 (pValue 0) or 1, stores them and
    // reports "Sound OFF" or "Sound ON".
    void SetSound(float pValue);

    // Receives the text of every chosen option.
    Engine::UiEvent<const std::string&>& OptionSelected() { return _optionSelected; }
    // Whether the menu is out (or on its way out).
    bool IsShown() const { return _shown; }
    bool IsMoving() const { return _menuTween.IsActive(); }

    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    using Binding = ButtonBinding<HamburgerMenuController>;

    void UnregisterListeners();
    void SetBlocking(bool pBlocking);
    void StopMovements();
    // The menu's horizontal place for an offset: its parent's left edge when the offset is 0.
    float MenuX(float pOffset) const;
    // Shows the debug entry in a development build and removes it from any other.
    void SetUpDebugEntry();
    void ShowVersion();
    void ShowMember();
    void Report(const std::string& pText);
    void OpenPage(const std::string& pAddress);

    Engine::Weak<Engine::GameObject> _menu;
    Engine::Weak<Engine::Image> _inputBlocker;
    Engine::Weak<Engine::Button> _inputBlockerButton;
    Engine::Weak<Engine::Text> _userNameText, _emailText, _versionText;
    Engine::Weak<Engine::GameObject> _signOutGroup;
    Engine::Weak<Engine::Button> _signInButton, _signOutButton, _closeButton, _homeButton, _howItWorksButton,
        _faqButton, _privacyButton, _termsButton, _adPreferencesButton, _soundButton, _openDebugMenuButton;
    Engine::Weak<Engine::Slider> _soundSlider;
    std::string _debugMenuTemplate = DEBUG_MENU_TEMPLATE;

    std::vector<Binding> _bindings;
    bool _listening = false;
    bool _shown = false;
    Engine::Tween _menuTween;
    Engine::Tween _blockerTween;
    Engine::UiEvent<const std::string&> _optionSelected;
    std::shared_ptr<HamburgerMenuMediator> _mediator;
};

}  // namespace Obrin::QELWorld
