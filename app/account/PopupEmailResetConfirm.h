#pragma once
// The e-mail popup: asks for one tap, then sends the prepared mail (a password mandate, a reset
// link or an e-mail verification link) and tells the member to look in the mailbox, with a
// resend. Only a request the service took leads to "check your e-mail"; a failed one shows the
// error dialog and the popup stays where it was, so the member can try again.
#include <memory>
#include <string>
#include <vector>

#include "app/api/ApiData.h"
#include "app/ui/ButtonBindings.h"
#include "app/popups/Popup.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

namespace Obrin::QELWorld {

class EmailResetToken;
class PopupEmailResetConfirmMediator;

class PopupEmailResetConfirm : public Popup {
public:
    static constexpr const char* VERIFY_TITLE = "Verify Email Address:";
    static constexpr const char* VERIFY_DETAILS = "Tap \"CONTINUE\" and we'll send you a verification email.";
    static constexpr const char* CHECK_TITLE = "Check Your Email:";
    static constexpr const char* CHECK_DETAILS =
        "A link has been sent to the above email address. Use the link to verify your information.";

    void ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) override;
    void EnterStasis() override;
    void RequestClose() override;
    std::string QualifiedClassName() const override { return "Obrin.QELWorld.PopupEmailResetConfirm"; }
    Engine::Button* CloseControl() const override { return _buttonClose.Get(); }
    Engine::Button* PositiveControl() const override { return _buttonContinue.Get(); }

    void SetToVerifyState();
    void SetToCheckState();
    void OnContinue();
    void OnResend();
    void OnClose();
    void HandleEmailSent(bool pAccepted, const ApiData& pData);

    bool VerifyPromptFirst() const { return _verifyPromptFirst; }
    bool Sending() const { return _sending; }
    const std::shared_ptr<EmailResetToken>& Data() const { return _data; }

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void OnDestroy() override;
    std::shared_ptr<PopupMediator> CreateMediator() override;

private:
    using Binding = ButtonBinding<PopupEmailResetConfirm>;
    PopupEmailResetConfirmMediator* EmailMediator() const;
    void Bind();
    void Unbind();
    void TapSound();
    void Send();
    void OpenPage(const std::string& pAddress);
    void OnTerms();
    void OnPolicy();

    Engine::Weak<Engine::Button> _termsButton, _policyButton, _buttonClose, _buttonContinue, _buttonResend;
    Engine::Weak<Engine::Text> _titleText, _emailText, _detailsText;
    std::vector<Binding> _bindings;
    std::shared_ptr<EmailResetToken> _data;
    bool _verifyPromptFirst = true;
    bool _sending = false;
};

}  // namespace Obrin::QELWorld
