#pragma once
// The e-mail popup's presenter: sends the prepared request of its kind (each holds the loading
// popup) and shows the error dialog of a request that failed.
#include <functional>

#include "app/api/ApiData.h"
#include "app/popups/PopupMediator.h"

namespace Obrin::QELWorld {

class EmailResetToken;

class PopupEmailResetConfirmMediator : public PopupMediator {
public:
    using PopupMediator::PopupMediator;
    // pAccepted true when the service took the request; skipped once this mediator is gone.
    using OnSent = std::function<void(bool pAccepted, const ApiData& pData)>;

    // False when the token holds no request of its kind (nothing is sent).
    bool SendEmail(const EmailResetToken& pData, OnSent pCallback);
    void ShowError(const ApiData& pData);
};

}  // namespace Obrin::QELWorld
