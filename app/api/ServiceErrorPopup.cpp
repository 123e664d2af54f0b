/*
 * Builds the dialog token for a failed service call, starting from the general connection texts.
 */
#include "app/api/ServiceErrorPopup.h"

#include "app/messages/AccountMessages.h"

namespace Obrin::QELWorld {

std::shared_ptr<PopupModalToken> ServiceErrorToken(const ApiData& pData, PopupToken::OnResponse pCallback) {
    std::string title = ServiceError::TITLE;
    std::string text = ServiceError::CONNECTION_TEXT;
    // As gives null when the answer holds no error record, and the general title and text then
    // stay.
    if (const ErrorResponse* error = pData.As<ErrorResponse>()) {
        title = error->title;
        text = error->detail;
    }
    return std::make_shared<PopupModalToken>(PopupName::PopupModal, std::move(pCallback), true, std::move(title),
                                             std::move(text), "OK", "");
}

}  // namespace Obrin::QELWorld
