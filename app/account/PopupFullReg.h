#pragma once
// Full registration: raises a member from "MiniRegPlus" to "FullReg", the level that enters
// sweepstakes. The member gives title, postal address, date of birth (on the date picker's
// wheels) and the mailing opt-ins; the names come from the member details. It answers its
// opener with a PopupModalToken::Response in the token's response body: Positive once
// registered, Close from the close button.
#include <memory>
#include <string>
#include <vector>

#include "app/api/FailureDetails.h"
#include "app/popups/Popup.h"

namespace Engine {
class Button;
}

namespace Obrin::QELWorld {

class PopupFullRegMediator;
class RegisterPage;

class PopupFullReg : public Popup {
public:
    static constexpr const char* DEFAULT_ACCESS_PATH = "HamburgerMenu";
    static constexpr const char* INVALID_DATE_MESSAGE = "Invalid date format.";

    // Where the popup was opened from (the opener sets it before asking), sent with the
    // analytics events; "HamburgerMenu" until an opener has set one.
    static std::string ACCESS_PATH();
    static void SetAccessPath(std::string pPath);

    void ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) override;
    void EnterStasis() override;
    std::string QualifiedClassName() const override { return "Obrin.QELWorld.PopupFullReg"; }
    Engine::Button* CloseControl() const override;

    void SubmitionSuccess();
    void SubmitFailed(const FailureDetails& pFailureDetails);
    void CloseWithSuccess();
    void CloseModal();
    // Every close, also after success: answers the opener once and closes.
    void RequestClose() override;

    void OnInfoSubmitted();
    void OnDobSelected();
    void OnDobReturned(const std::shared_ptr<PopupToken>& pToken);
    void OnCloseButtonSelected();

    RegisterPage* Page() const { return _registerPage.Get(); }
    const std::string& FirstName() const { return _firstName; }
    const std::string& LastName() const { return _lastName; }

    // "_closeButton", "_registerPage", and the optional link buttons "_privacyPolicyButton",
    // "_termsOfUseButton", "_doNotSellButton", "_adPreferencesButton".
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void OnDestroy() override;
    std::shared_ptr<PopupMediator> CreateMediator() override;

private:
    struct Link {
        Engine::Weak<Engine::Button>* button;
        std::string (*address)();
        int listener = 0;
    };

    PopupFullRegMediator* GetFullRegMediator() const;
    void Hook();
    void Unhook();
    void Track(const std::string& pEvent);

    Engine::Weak<Engine::Button> _closeButton;
    Engine::Weak<RegisterPage> _registerPage;
    Engine::Weak<Engine::Button> _privacyPolicyButton;
    Engine::Weak<Engine::Button> _termsOfUseButton;
    Engine::Weak<Engine::Button> _doNotSellButton;
    Engine::Weak<Engine::Button> _adPreferencesButton;
    std::string _firstName;
    std::string _lastName;

    std::vector<Link> _links;
    int _closeListener = 0;
    int _infoListener = 0;
    int _dobListener = 0;
    bool _closing = false;
};

}  // namespace Obrin::QELWorld
