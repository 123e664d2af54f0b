#pragma once
// One queued server call: the HTTP request, what handles its reply, and whom to tell.
#include <functional>
#include <memory>
#include <string>

#include "app/api/RequestCallbackDelegate.h"

namespace Engine {
class WebRequest;
}

namespace Obrin::QELWorld {

class AuthDataManager;

// What handling a reply produced for the callback.
struct ReplyOutcome {
    ApiData Data;
    bool Success = false;
    FailureDetailsPtr Details;
    // Set when the reply could not be handled; the callback then gets (none, false, none).
    std::string HandlingError;
};

struct QELRequest {
    using Handler =
        std::function<ReplyOutcome(AuthDataManager& pManager, const Engine::WebRequest& pRequest)>;

    // Owned by the record until its reply has been handled.
    std::shared_ptr<Engine::WebRequest> WebRequest;
    Handler ResponseHandler;
    RequestCallbackDelegate Callback;
    // The loading popup stays up while this request is in flight.
    bool Overlay = false;
    // The callback belongs to no owner object.
    bool StaticTarget = false;
    // The address (never logged: it may carry a query), or "Access Token Request".
    std::string Name;
};

}  // namespace Obrin::QELWorld
