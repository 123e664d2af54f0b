#pragma once
// The full registration's presenter: sends the form to the service with the member's ticket and
// hands the answer back to its popup (accepted, refused with messages for the fields, or failed).
#include <string>

#include "app/api/RequestCallbackDelegate.h"
#include "app/popups/PopupMediator.h"

namespace Obrin::QELWorld {

class PopupFullReg;

class PopupFullRegMediator : public PopupMediator {
public:
    static constexpr const char* QEL_CODE = "QELCOM";
    static constexpr const char* TWIRLO_CODE = "TWIRLO";
    static constexpr const char* RAFFO_CODE = "RAFFO";

    using PopupMediator::PopupMediator;

    // The opt-in codes of the switches that are on, in the order QELCOM, TWIRLO, RAFFO, joined
    // by ","; "" when none is on.
    static std::string SubscriptionCodes(bool pQelToggle, bool pTwirloToggle, bool pRaffoToggle);

    // Nothing is sent without an auth ticket (the API client has then signed out and asked for
    // the sign-in popup).
    void SendFullRegInfo(const std::string& pTitle, const std::string& pFirstName,
                         const std::string& pLastName, const std::string& pAddress1,
                         const std::string& pAddress2, const std::string& pDOB, const std::string& pCity,
                         const std::string& pState, const std::string& pZipCode, bool pQelToggle,
                         bool pTwirloToggle, bool pRaffoToggle);
    void HandleResponse(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails);
    // "Error!" with the service's error text, or the connection message without a reply.
    void GenericErrorPopup(const ApiData& pData);

private:
    PopupFullReg* GetPopup() const;
};

}  // namespace Obrin::QELWorld
