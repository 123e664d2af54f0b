/*
 * Turns the dialog's submissions into service requests and the replies into the dialog's next
 * state. Sign-in, sign-up and the name patch are sent straight away, and their replies meet in
 * HandleReply. The two password e-mail requests are instead stored in _resetData and passed to a
 * confirmation popup. _resetData also links request and reply: sign-in and sign-up record the
 * address there, and HandleReply takes it from there, since it is not given the address itself.
 */
#include "app/account/PopupLiteRegMediator.h"

#include "app/account/EmailResetToken.h"
#include "app/account/PopupLiteReg.h"
#include "app/api/AuthDataManager.h"
#include "app/api/ServiceErrorPopup.h"
#include "app/frame/Notifications.h"
#include "app/frame/RDebug.h"
#include "app/messages/ApiConstants.h"
#include "app/views/ViewManager.h"

namespace Obrin::QELWorld {

// _resetData exists from the start, so the send methods write to it without a null check.
PopupLiteRegMediator::PopupLiteRegMediator(std::string pName, PopupLiteReg* pPopup)
    : PopupMediator(std::move(pName), pPopup), _resetData(std::make_shared<EmailResetToken>()) {}

PopupLiteReg* PopupLiteRegMediator::GetPopup() const { return GetViewComponentAs<PopupLiteReg>(); }

// ---- requests ----

void PopupLiteRegMediator::SendSignInInfo(const std::string& pEmail, const std::string& pPassword) {
    _resetData->Email = pEmail;
    LoginRequest request;
    request.Em = pEmail;
    request.Password = pPassword;
    AuthDataManager::Instance()->Login(
        request,
        RequestCallbackDelegate::ForMediator(*this, [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
            HandleLoginResponse(pData, pSuccess, pDetails);
        }),
        true);
}

void PopupLiteRegMediator::SendSignUpInfo(const std::string& pEmail, const std::string& pPassword,
                                          const std::string& pFirstName, const std::string& pLastName,
                                          const std::string& pConfirmEmail) {
    _resetData->Email = pEmail;
    MiniRegRequest request;
    request.FirstName = pFirstName;
    request.LastName = pLastName;
    request.Em = pEmail;
    request.ConfirmEmail = pConfirmEmail;
    request.Password = pPassword;
    AuthDataManager::Instance()->MiniRegPlus(
        request,
        RequestCallbackDelegate::ForMediator(*this, [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
            HandleRegResponse(pData, pSuccess, pDetails);
        }));
}

void PopupLiteRegMediator::SendEmailForPasswordValidation(const std::string& pEmail) {
    _resetData->Email = pEmail;
    // Type and RequestData must both describe this request before ShowVerifyPopup, as the object
    // is reused and would otherwise carry an earlier one.
    _resetData->Type = EmailResetToken::EmailType::MANDATE;
    MandatePasswordRequest request;
    request.Em = pEmail;
    request.Url = ApiConstants::PASSWORD_CREATE_URL();
    _resetData->RequestData = request;
    ShowVerifyPopup();
}

void PopupLiteRegMediator::SendForgotPassword(const std::string& pEmail) {
    _resetData->Email = pEmail;
    _resetData->Type = EmailResetToken::EmailType::RESET;
    ForgotPasswordRequest request;
    request.Em = pEmail;
    request.ResetUrl = ApiConstants::PASSWORD_RESET_URL();
    _resetData->RequestData = request;
    ShowVerifyPopup();
}

void PopupLiteRegMediator::SendMiniRegPatch(const std::string& pFirstName, const std::string& pLastName) {
    AuthDataManager* api = AuthDataManager::Instance();
    std::optional<std::string> ticket = api->GetLastAuthTicket();
    // Without a ticket there is no request, and so no reply to handle.
    if (!ticket) return;
    MiniRegPatchRequest request;
    request.FirstName = pFirstName;
    request.LastName = pLastName;
    request.AuthTicket = *ticket;
    api->MiniRegPatch(
        request,
        RequestCallbackDelegate::ForMediator(*this, [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
            HandleRegResponse(pData, pSuccess, pDetails);
        }));
}

void PopupLiteRegMediator::ShowVerifyPopup() {
    auto token = std::make_shared<PopupToken>(PopupName::PopupEmailResetConfirm);
    token->RequestBody = Mvc::Body(_resetData);
    token->AllowDismissOutside = false;
    token->SetDelayBeforeInstantiation(0);
    RequestPopup(token);
}

// ---- replies ----

void PopupLiteRegMediator::HandleLoginResponse(const ApiData& pData, bool pSuccess,
                                               const FailureDetailsPtr& pFailureDetails) {
    HandleReply(pData, pSuccess, pFailureDetails, true);
}

void PopupLiteRegMediator::HandleRegResponse(const ApiData& pData, bool pSuccess,
                                             const FailureDetailsPtr& pFailureDetails) {
    HandleReply(pData, pSuccess, pFailureDetails, false);
}

// Tests in a fixed order: no popup, refusal with details, plain success, then failure. Each branch
// returns, so the later ones can rely on the earlier tests.
void PopupLiteRegMediator::HandleReply(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails,
                                       bool pSignIn) {
    PopupLiteReg* popup = GetPopup();
    if (!popup) {
        RDebug::LogError(NO_POPUP_ERROR);
        GenericErrorPopup(pData);
        return;
    }
    if (pSuccess && pFailureDetails) {
        const int silver = pSignIn ? ApiConstants::SILVER_USER_SIGN_IN_RESPONSE_CODE : ApiConstants::SILVER_USER_RESPONSE_CODE;
        // The switch comes first so that SubmitFailed reaches the e-mail page and not the one
        // submitted; a refusal with another code stays on the current page.
        if (pFailureDetails->HasResponseCode(silver)) popup->SetToEmailExistsState(_resetData->Email);
        popup->SubmitFailed(*pFailureDetails);
        return;
    }
    if (pSuccess) {
        AuthDataManager* api = AuthDataManager::Existing();
        // Read before the notification goes out, so its receivers cannot change the value tested.
        // Without a known level, -1 counts as below 2. A sign-in at level 1 goes on to ask for the
        // name and one at level 2 closes; a sign-up or name patch closes whatever the level.
        const int level = pSignIn && api ? api->CheckRegLevel() : -1;
        SendNotification(Notifications::QEL_PLAYER_LOGIN);
        if (pSignIn && level < 2) {
            popup->SetToMiniRegPatchState();
            return;
        }
        popup->SubmitSuccess();
        popup->CloseWithResponse();
        return;
    }
    // A failed reply of another type holds no reference code to verify with, so it ends in the
    // general error.
    const PstResponse* pst = pData.As<PstResponse>();
    if (!pst) {
        GenericErrorPopup(pData);
        return;
    }
    // The first such sign-up reply only sends the dialog back to the sign-up page; _firstEmail
    // marks that this has happened, so the next one goes on to verification. A sign-in goes there
    // at once.
    if (!pSignIn && _firstEmail.empty()) {
        _firstEmail = _resetData->Email;
        popup->SetSignupPSTSUPFailure();
        return;
    }
    _resetData->Type = EmailResetToken::EmailType::VERIFY;
    StartEmailVerifyRequest request;
    request.RefCode = pst->GetValue();
    request.Url = ApiConstants::PASSWORD_PSTSUP_URL();
    _resetData->RequestData = request;
    ShowVerifyPopup();
    popup->CloseWithResponse();
}

void PopupLiteRegMediator::GenericErrorPopup(const ApiData& pData) {
    const ErrorResponse* error = pData.As<ErrorResponse>();
    // A reply that is not an ErrorResponse gives null, and the connection text is then both shown
    // and logged.
    std::string text = error ? error->ToString() : ServiceError::CONNECTION_TEXT;
    RDebug::LogError("PopupLiteReg: " + text);
    RequestPopup(std::make_shared<PopupModalToken>(PopupName::PopupModal, nullptr, true, ServiceError::TITLE, text, "OK", ""));
}

void PopupLiteRegMediator::RequestGameDataReload() { SendNotification(Notifications::QEL_LOAD_GAME_DATA); }

void PopupLiteRegMediator::ReturnToWorldMap() {
    // The check avoids loading the world map again when it is already the current view.
    if (ViewManager::CurrentViewName() != ViewName::WorldMap) RequestLoadView(ViewName::WorldMap);
}

}  // namespace Obrin::QELWorld
