#pragma once
// The lite registration popup's presenter: sends the sign-in, the sign-up and the name
// completion, prepares the password and verification mails for the e-mail popup, and turns each
// reply into the popup's next state. Replies are never logged: they carry the member's ticket
// and identifiers.
#include <memory>
#include <string>

#include "app/api/ApiData.h"
#include "app/api/RequestCallbackDelegate.h"
#include "app/popups/PopupMediator.h"

namespace Obrin::QELWorld {

class EmailResetToken;
class PopupLiteReg;

class PopupLiteRegMediator : public PopupMediator {
public:
    static constexpr const char* NO_POPUP_ERROR = "ERROR ------------ IS NULL";

    PopupLiteRegMediator(std::string pName, PopupLiteReg* pPopup);

    void SendSignInInfo(const std::string& pEmail, const std::string& pPassword);
    void SendSignUpInfo(const std::string& pEmail, const std::string& pPassword, const std::string& pFirstName,
                        const std::string& pLastName, const std::string& pConfirmEmail);
    // The next two only prepare the mail; the e-mail popup sends it.
    void SendEmailForPasswordValidation(const std::string& pEmail);
    void SendForgotPassword(const std::string& pEmail);
    // Sends nothing without an auth ticket (the API client has then asked for a new sign-in).
    void SendMiniRegPatch(const std::string& pFirstName, const std::string& pLastName);

    void HandleLoginResponse(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails);
    void HandleRegResponse(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails);
    void ShowVerifyPopup();
    void GenericErrorPopup(const ApiData& pData);
    void RequestGameDataReload();
    // Asks for the world map unless it is the current view.
    void ReturnToWorldMap();

    const std::shared_ptr<EmailResetToken>& ResetData() const { return _resetData; }
    const std::string& FirstEmail() const { return _firstEmail; }

private:
    void HandleReply(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails, bool pSignIn);
    PopupLiteReg* GetPopup() const;

    std::shared_ptr<EmailResetToken> _resetData;
    std::string _firstEmail;
};

}  // namespace Obrin::QELWorld
