/*
 * Collects the form's values into one upgrade request, sends it with the stored auth ticket and
 * sorts the reply into three outcomes. SendFullRegInfo starts the call and its callback leads to
 * HandleResponse, which either informs the popup or raises a separate error popup. No form data is
 * kept between the two, so a retry must pass the values again.
 */
#include "app/account/PopupFullRegMediator.h"

#include <memory>

#include "app/account/PopupFullReg.h"
#include "app/api/AuthDataManager.h"
#include "app/api/ServiceErrorPopup.h"
#include "app/frame/PopupToken.h"
#include "app/frame/RDebug.h"
#include "app/messages/AccountMessages.h"

namespace Obrin::QELWorld {

std::string PopupFullRegMediator::SubscriptionCodes(bool pQelToggle, bool pTwirloToggle, bool pRaffoToggle) {
    std::string codes;
    // The comma goes in only before a code that follows another: QEL and Raffo on with Twirlo off
    // gives "QELCOM,RAFFO".
    auto add = [&codes](bool pOn, const char* pCode) {
        if (!pOn) return;
        if (!codes.empty()) codes += ",";
        codes += pCode;
    };
    add(pQelToggle, QEL_CODE);
    add(pTwirloToggle, TWIRLO_CODE);
    add(pRaffoToggle, RAFFO_CODE);
    return codes;
}

PopupFullReg* PopupFullRegMediator::GetPopup() const {
    return GetViewComponentAs<PopupFullReg>();
}

void PopupFullRegMediator::SendFullRegInfo(const std::string& pTitle, const std::string& pFirstName,
                                           const std::string& pLastName, const std::string& pAddress1,
                                           const std::string& pAddress2, const std::string& pDOB,
                                           const std::string& pCity, const std::string& pState,
                                           const std::string& pZipCode, bool pQelToggle, bool pTwirloToggle,
                                           bool pRaffoToggle) {
    AuthDataManager* api = AuthDataManager::Instance();
    std::optional<std::string> ticket = api->GetLastAuthTicket();
    // Leaving here means no request and so no callback: the popup hears nothing from this call.
    if (!ticket) return;
    FullRegRequest request;
    request.AuthTicket = *ticket;
    request.Title = pTitle;
    request.FirstName = pFirstName;
    request.LastName = pLastName;
    request.AddressLine1 = pAddress1;
    request.AddressLine2 = pAddress2;
    request.DOB = pDOB;
    request.City = pCity;
    request.State = pState;
    request.ZipCode = pZipCode;
    request.SubscriptionCodes = SubscriptionCodes(pQelToggle, pTwirloToggle, pRaffoToggle);
    api->UpgradeFullReg(
        request, RequestCallbackDelegate::ForMediator(
                     *this, [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
                         HandleResponse(pData, pSuccess, pDetails);
                     }));
}

void PopupFullRegMediator::HandleResponse(const ApiData& pData, bool pSuccess,
                                          const FailureDetailsPtr& pFailureDetails) {
    // The reply names the member: it is not written to the log.
    PopupFullReg* popup = GetPopup();
    // The error popup does not need the registration popup, so it is raised before the null check
    // and is requested even when the view is gone.
    if (!pSuccess) {
        GenericErrorPopup(pData);
        return;
    }
    if (!popup) return;
    // Success with details attached is a refusal of the entered data, so this test has to come
    // before SubmitionSuccess.
    if (pFailureDetails) {
        popup->SubmitFailed(*pFailureDetails);
        return;
    }
    popup->SubmitionSuccess();
}

void PopupFullRegMediator::GenericErrorPopup(const ApiData& pData) {
    // Null when the reply is not an ErrorResponse; the member then reads the connection text,
    // while the log gets "no reply".
    const ErrorResponse* error = pData.As<ErrorResponse>();
    std::string text = error ? error->ToString() : std::string(ServiceError::CONNECTION_TEXT);
    RDebug::LogError("full registration failed: " + (error ? text : std::string("no reply")));
    RequestPopup(std::make_shared<PopupModalToken>(PopupName::PopupModal, nullptr, true, ServiceError::TITLE,
                                                   text, "OK", ""));
}

}  // namespace Obrin::QELWorld
