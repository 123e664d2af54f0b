#pragma once
// The error dialog of a failed service call: the service's own title and detail when its answer
// was an error record, otherwise "Error!" with the connection message; one OK.
#include <memory>

#include "app/api/ApiData.h"
#include "app/frame/PopupToken.h"

namespace Obrin::QELWorld {

struct ServiceError {
    static constexpr const char* TITLE = "Error!";
    static constexpr const char* CONNECTION_TEXT = "There was an error communicating to the server. Please try again.";
};

std::shared_ptr<PopupModalToken> ServiceErrorToken(const ApiData& pData, PopupToken::OnResponse pCallback = nullptr);

}  // namespace Obrin::QELWorld
