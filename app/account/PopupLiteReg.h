#pragma once
// The short account dialog: sign in, sign up (name, e-mail, password), complete a missing name,
// ask for a password where an account has none, and ask for a password reset. One popup with
// five pages under two tabs; the token's state chooses the first page. Every close sends the
// popup's answer, and from any screen but the world map leads back to it.
#include <memory>
#include <string>
#include <vector>

#include "app/api/FailureDetails.h"
#include "app/ui/ButtonBindings.h"
#include "app/frame/PopupLiteRegToken.h"
#include "app/popups/Popup.h"
#include "engine/core/Math.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine

namespace Obrin::QELWorld {

class EmailExistsPage;
class ForgotPasswordPage;
class LiteRegPage;
class MiniRegUserPage;
class PopupLiteRegMediator;
class SignInPage;
class SignUpPage;

class PopupLiteReg : public Popup {
public:
    // Where the popup was opened from ("HamburgerMenu", "LocationSelect", "Rewards", "Tokens"):
    // the opener sets it before asking; some analytics events carry it.
    static std::string& ACCESS_PATH();
    static constexpr Engine::Color GREY_COLOUR{121 / 255.0f, 121 / 255.0f, 121 / 255.0f, 1};
    static constexpr Engine::Color ORANGE_COLOUR{1, 151 / 255.0f, 0, 1};

    void ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) override;
    void EnterStasis() override;
    void RequestClose() override;
    std::string QualifiedClassName() const override { return "Obrin.QELWorld.PopupLiteReg"; }
    Engine::Button* CloseControl() const override { return _closeButton.Get(); }

    void SetToEmailExistsState(const std::string& pEmail);
    void SetToForgottenEmailState();
    void SetToMiniRegPatchState();
    void OnSignInSelected();
    void OnSignUpSelected();
    void SetSignupPSTSUPFailure();
    void SetSignupReEnterPasswordState();
    void SubmitFailed(const FailureDetails& pFailureDetails);
    void SubmitSuccess();
    // Answers the opener with Close and closes.
    void CloseWithResponse();

    LiteRegState Mode() const { return _mode; }
    const std::string& FirstEmail() const { return _firstEmail; }
    SignInPage* GetSignInPage() const;
    SignUpPage* GetSignUpPage() const;
    EmailExistsPage* GetEmailExistsPage() const;
    ForgotPasswordPage* GetForgotPasswordPage() const;
    MiniRegUserPage* GetMiniRegUserPage() const;

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void OnDestroy() override;
    std::shared_ptr<PopupMediator> CreateMediator() override;

private:
    using Binding = ButtonBinding<PopupLiteReg>;
    PopupLiteRegMediator* LiteRegMediator() const;
    std::vector<LiteRegPage*> Pages() const;
    LiteRegPage* CurrentPage() const;
    void Hook();
    void Unhook();
    void HideAllPages();
    void PaintTabs(bool pSignInActive);
    void TapSound();
    void Track(const std::string& pEvent, bool pWithPath);
    void OnInfoSubmitted();
    void SendSignUpInfo();
    void OnCloseButton();
    void OpenPage(const std::string& pAddress);
    void OnPrivacy();
    void OnTerms();
    void OnDoNotSell();

    Engine::Weak<Engine::Button> _closeButton, _signInButton, _signUpButton;
    Engine::Weak<Engine::Text> _signInText, _signUpText;
    Engine::Weak<Engine::Image> _signInImage, _signUpImage;
    Engine::Weak<SignUpPage> _signUpPage;
    Engine::Weak<SignInPage> _signInPage;
    Engine::Weak<EmailExistsPage> _emailExistsPage;
    Engine::Weak<ForgotPasswordPage> _forgotPasswordPage;
    Engine::Weak<MiniRegUserPage> _miniRegUserPage;
    Engine::Weak<Engine::Button> _privacyPolicyButton, _termsOfUseButton, _doNotSellButton;

    std::vector<Binding> _bindings;
    std::vector<std::pair<LiteRegPage*, int>> _pageListeners;
    int _forgottenListener = 0;
    LiteRegState _mode = LiteRegState::None;
    std::string _firstEmail;
    bool _closing = false;
};

}  // namespace Obrin::QELWorld
