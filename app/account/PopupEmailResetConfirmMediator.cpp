/*
 * Picks the AuthDataManager call that fits the token's kind and reports the result to the popup's
 * callback. Type and the request held in RequestData must agree; otherwise no call is made and
 * SendEmail returns false.
 */
#include "app/account/PopupEmailResetConfirmMediator.h"

#include "app/account/EmailResetToken.h"
#include "app/api/AuthDataManager.h"
#include "app/api/ServiceErrorPopup.h"

namespace Obrin::QELWorld {

bool PopupEmailResetConfirmMediator::SendEmail(const EmailResetToken& pData, OnSent pCallback) {
    AuthDataManager* api = AuthDataManager::Instance();
    if (!api) return false;
    // A refusal arrives as a failed call (an error record or no answer); its text is not logged
    // here, the error dialog shows it.
    auto callback = RequestCallbackDelegate::ForMediator(
        *this, [callback = std::move(pCallback)](const ApiData& pReply, bool pSuccess, const FailureDetailsPtr& pDetails) {
            // Acceptance needs the success flag and no failure details: a reply marked successful
            // that still carries details is reported as refused.
            if (callback) callback(pSuccess && !pDetails, pReply);
        });
    using Type = EmailResetToken::EmailType;
    switch (pData.Type) {
        case Type::VERIFY:
            // get_if gives null when the variant holds a different request. Such a mismatch leaves
            // the switch and returns false, and the callback is then never called.
            if (auto* request = std::get_if<StartEmailVerifyRequest>(&pData.RequestData)) {
                api->StartEmailVerification(*request, callback);
                return true;
            }
            break;
        case Type::RESET:
            if (auto* request = std::get_if<ForgotPasswordRequest>(&pData.RequestData)) {
                api->ForgotPassword(*request, callback);
                return true;
            }
            break;
        case Type::MANDATE:
            if (auto* request = std::get_if<MandatePasswordRequest>(&pData.RequestData)) {
                api->MandatePassword(*request, callback);
                return true;
            }
            break;
    }
    return false;
}

void PopupEmailResetConfirmMediator::ShowError(const ApiData& pData) {
    RequestPopup(ServiceErrorToken(pData));
}

}  // namespace Obrin::QELWorld
