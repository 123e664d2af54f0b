// The queue of AuthDataManager: the per-frame update, sending, the access token and the loading
// popup. Reply reading is in AuthDataManagerReplies.cpp, the operations in
// AuthDataManagerOperations.cpp, the signed-in state in AuthDataManagerSession.cpp.
#include "app/api/AuthDataManager.h"

#include <exception>

#include "app/messages/ApiConstants.h"
#include "app/messages/Endpoints.h"
#include "app/frame/Notifications.h"
#include "app/frame/RDebug.h"
#include "app/frame/PopupToken.h"
#include "engine/core/SoleInstance.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/routine/RoutineRunner.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {

namespace {

Engine::SoleInstance<AuthDataManager> gInstance;
// Shared by the whole class and not tied to an instance, so it stays set when the manager is
// destroyed and made again. May be empty.
std::function<void(const QELRequest&, const Engine::WebRequest&)> gRequestSentObserver;

}  // namespace

AuthDataManager* AuthDataManager::Instance() {
    return gInstance.GetOrCreate(OBJECT_NAME);
}

AuthDataManager* AuthDataManager::Existing() {
    return gInstance.Get();
}

void AuthDataManager::SetRequestSentObserver(
    std::function<void(const QELRequest&, const Engine::WebRequest&)> pObserver) {
    gRequestSentObserver = std::move(pObserver);
}

void AuthDataManager::Awake() {
    gInstance.Claim(this);
}

void AuthDataManager::OnDestroy() {
    gInstance.Release(this);
    // Requests still queued are dropped without their callbacks being called.
    for (QELRequest& record : _requests)
        if (record.WebRequest) record.WebRequest->Abort();
    _requests.clear();
}

void AuthDataManager::SendNotification(const char* pName) {
    Mvc::Facade::Instance().SendNotification(pName);
}

// ---- per-frame update ----

void AuthDataManager::Update() {
    WatchRegLevel();
    // Unscaled time keeps the token and the ticket ageing while game time is slowed or paused.
    float delta = Engine::Time::unscaledDeltaTime();
    // Counts down until it first falls below zero and then stops. An expired token is not cleared
    // here; CheckAccessToken replaces it when the next request is built.
    if (_accessTokenTimeout >= 0) _accessTokenTimeout -= delta;
    if (!_lastAuthTicket.empty() && _lastAuthTicketTimeout >= 0) {
        _lastAuthTicketTimeout -= delta;
        if (_lastAuthTicketTimeout < 0) ClearTicket();
    }
    // While a request is in flight neither branch runs, so the loading popup stays as it is. It
    // closes only on an update that finds the queue empty, which lets overlay requests that follow
    // one another share one popup.
    if (_idle && !_requests.empty())
        SendNext();
    else if (_requests.empty())
        RemoveOverlay();
}

// Notifies once per change of level. The int minimum stands for "no member" and lies below the -1
// that CheckRegLevel gives for an unknown level, so the first update with member details notifies
// whatever the level is. Losing the member resets the value without a notification.
void AuthDataManager::WatchRegLevel() {
    if (!_currentUserDetails) {
        _previousRegLevel = std::numeric_limits<int>::min();
        return;
    }
    int level = CheckRegLevel();
    if (level != _previousRegLevel) {
        _previousRegLevel = level;
        SendNotification(Notifications::QEL_REG_LEVEL_CHANGED);
    }
}

// Needs a queue that is not empty. The head stays in the queue while it is in flight, and _idle
// stays false until SendWebRequest ends, which is what limits sending to one request at a time.
void AuthDataManager::SendNext() {
    QELRequest& head = _requests.front();
    _idle = false;
    if (head.Overlay)
        AddOverlay();
    else
        RemoveOverlay();
    // Headers are set on sending, not on queueing: a request built while no token was held waits
    // behind the token request and picks up the new token here.
    head.WebRequest->SetHeader("Content-Type", "application/json");
    // The token held at this moment, even one whose lifetime has run out.
    if (!_accessToken.empty()) head.WebRequest->SetHeader("Access-Token", _accessToken);
    if (gRequestSentObserver) gRequestSentObserver(head, *head.WebRequest);
    Engine::RoutineRunner::Default().Start(this, SendWebRequest(head.WebRequest));
}

// ---- queueing ----

void AuthDataManager::Enqueue(std::shared_ptr<Engine::WebRequest> pRequest, QELRequest::Handler pHandler,
                              RequestCallbackDelegate pCallback, bool pOverlay, std::string pName) {
    QELRequest record;
    record.WebRequest = std::move(pRequest);
    record.ResponseHandler = std::move(pHandler);
    // Read before the next line moves the callback away. FinishRequest uses it to skip the check
    // for a living target on callbacks that have none.
    record.StaticTarget = static_cast<bool>(pCallback) && pCallback.IsStatic();
    record.Callback = std::move(pCallback);
    record.Overlay = pOverlay;
    record.Name = std::move(pName);
    _requests.push_back(std::move(record));
}

void AuthDataManager::BuildRequest(const char* pMethod, const std::string& pUrl, std::string pBody,
                                   QELRequest::Handler pHandler, RequestCallbackDelegate pCallback,
                                   bool pOverlay) {
    // A token request, when one is needed, goes ahead of this request.
    CheckAccessToken();
    auto request = std::make_shared<Engine::WebRequest>(pMethod, pUrl);
    request->SetTimeout(REQUEST_TIMEOUT);
    // An empty text leaves the request without a body.
    if (!pBody.empty()) request->SetBody(std::move(pBody));
    Enqueue(std::move(request), std::move(pHandler), std::move(pCallback), pOverlay, pUrl);
}

// Unlike BuildRequest, this neither queues a token request first nor asks for the loading popup.
void AuthDataManager::BuildPromoRequest(const std::string& pUrl, QELRequest::Handler pHandler,
                                        RequestCallbackDelegate pCallback) {
    RDebug::Log("[AuthDataManager] PROMO CHECK: " + Engine::WebRequest::UrlWithoutQuery(pUrl));
    auto request = std::make_shared<Engine::WebRequest>(Engine::WebRequest::GET, pUrl);
    request->SetTimeout(REQUEST_TIMEOUT);
    Enqueue(std::move(request), std::move(pHandler), std::move(pCallback), false, pUrl);
}

// ---- access token ----

void AuthDataManager::CheckAccessToken() {
    // Only a time below zero counts as expired, so a token at exactly 0 is still used.
    if (_accessToken.empty() || _accessTokenTimeout < 0) GetAccessToken();
}

// Drops the old token at once, so a failed fetch leaves none behind. The request goes to the back
// of the queue, which is why BuildRequest calls this before it queues its own.
void AuthDataManager::GetAccessToken() {
    _accessToken.clear();
    _accessTokenTimeout = -1;
    AccessTokenRequest body;
    body.grant_type = "client_credentials";
    body.client_id = ApiConstants::GetClientId();
    body.client_secret = ApiConstants::GetClientSecret();
    auto request = std::make_shared<Engine::WebRequest>(Engine::WebRequest::POST,
                                                        ApiConstants::BuildUrl(Endpoints::ACCESS_TOKEN));
    // Without a time-out of its own a hung token request would hold the queue for good.
    request->SetTimeout(REQUEST_TIMEOUT);
    request->SetBody(body.ToJson());
    Enqueue(
        std::move(request),
        [](AuthDataManager& pManager, const Engine::WebRequest& pReply) {
            return pManager.HandleAccessToken(pReply);
        },
        {}, false, ACCESS_TOKEN_REQUEST_NAME);
}

// The token request has no callback, so the outcome returned is always the default one. On any
// failure the token stays empty: requests already waiting leave without an Access-Token header,
// and the next one built asks for a token again. A reply with expires_in 3600 is replaced by the
// first request built more than an hour later.
ReplyOutcome AuthDataManager::HandleAccessToken(const Engine::WebRequest& pRequest) {
    if (pRequest.Status() != 200) return {};
    AccessTokenResponse reply;
    if (reply.FromJson(pRequest.ResponseText()) && !reply.access_token.empty()) {
        _accessTokenTimeout = static_cast<float>(reply.expires_in);
        _accessToken = reply.access_token;
    }
    return {};
}

// ---- sending ----

Engine::Routine AuthDataManager::SendWebRequest(std::shared_ptr<Engine::WebRequest> pRequest) {
    Engine::WebRequestSystem::Default().Send(pRequest);
    co_await Engine::WaitFor(pRequest);
    if (_requests.empty() || _requests.front().WebRequest != pRequest) {
        // The queue was emptied under the request (the manager is going away).
        _idle = true;
        co_return;
    }
    // The record leaves the queue before its handler and callback run, so either may queue new
    // requests without disturbing it. As _idle is still false, those wait for a later update.
    QELRequest record = std::move(_requests.front());
    _requests.pop_front();
    FinishRequest(record, *pRequest);
    record.WebRequest.reset();
    // FinishRequest catches what the handler or the callback throws, so a throw there does not
    // skip this line; with _idle left false, Update would never send again.
    _idle = true;
}

// Reads the reply through the record's handler, tells the caller, then logs a status other than
// 200 and drops a refused token. The caller is told of failed requests too, with whatever outcome
// the handler gave.
void AuthDataManager::FinishRequest(QELRequest& pRecord, const Engine::WebRequest& pRequest) {
    const std::string address = Engine::WebRequest::UrlWithoutQuery(pRequest.Url());
    auto logException = [&](const std::string& pMessage, const char* pWhere) {
        RDebug::LogErrorFormat("[AuthDataManager] Exception during request {0} response: {1}\n{2}\n{3}",
                               nullptr, nullptr, {address, pMessage, pWhere, ""});
    };
    ReplyOutcome outcome;
    try {
        if (pRecord.ResponseHandler) outcome = pRecord.ResponseHandler(*this, pRequest);
    } catch (const std::exception& error) {
        outcome.HandlingError = error.what();
    } catch (...) {
        outcome.HandlingError = "unknown error";
    }
    if (!outcome.HandlingError.empty()) {
        logException(outcome.HandlingError, "AuthDataManager.HandleResponse");
        outcome = {};  // the caller still hears of the request: (none, false, none)
    }

    if (pRecord.Callback) {
        // The target may have been destroyed while the request waited or was in flight; the
        // callback is then skipped and only logged.
        if (!pRecord.StaticTarget && !pRecord.Callback.TargetAlive()) {
            RDebug::LogError("Target of invocation is no longer valid");
        } else {
            // A throwing callback is logged and goes no further, so the status handling below
            // still runs.
            try {
                pRecord.Callback.Invoke(outcome.Data, outcome.Success, outcome.Details);
            } catch (const std::exception& error) {
                logException(error.what(), "the request's callback");
            } catch (...) {
                logException("unknown error", "the request's callback");
            }
        }
    }

    _lastFailureText = pRequest.FailureText();
    if (pRequest.Status() != 200) {
        // The address without its query and the status; neither body is logged: a refusal's reply
        // can carry a verification reference.
        RDebug::LogErrorFormat(
            "[AuthDataManager] Non-200 code during request {0} response: {1}\n{2}", nullptr, nullptr,
            {address, std::to_string(pRequest.Status()),
             pRequest.FailureText().empty() ? pRequest.Error() : pRequest.FailureText()});
        // A token the service no longer accepts is dropped, so that the next request fetches one.
        if (pRequest.Status() == 401 && !_accessToken.empty()) {
            // Compares the token this request carried with the one held now. A request that left
            // without a token, or with one since replaced, leaves the held token alone.
            std::string sent;
            for (const auto& [name, value] : pRequest.Headers())
                if (name == "Access-Token") sent = value;
            if (sent == _accessToken) {
                _accessToken.clear();
                _accessTokenTimeout = -1;
            }
        }
    }
}

// ---- loading popup ----

void AuthDataManager::AddOverlay() {
    // A token already held means the popup has been requested, so a second overlay request does
    // not open another.
    if (_currentPopupToken) return;
    _currentPopupToken = std::make_shared<PopupToken>(PopupName::PopupLoading);
    Mvc::Facade::Instance().SendNotification(Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP,
                                             Mvc::Body(_currentPopupToken));
}

void AuthDataManager::RemoveOverlay() {
    if (!_currentPopupToken) return;
    // The member is emptied before the notification goes out, so a listener that calls back into
    // the manager finds no popup held. The close request carries the same token object as the load
    // request did.
    auto token = std::move(_currentPopupToken);
    _currentPopupToken.reset();
    Mvc::Facade::Instance().SendNotification(Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUP,
                                             Mvc::Body(token));
}

}  // namespace Obrin::QELWorld
