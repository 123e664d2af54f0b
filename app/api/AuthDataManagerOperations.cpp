// The server calls of AuthDataManager: each writes its request record as the JSON body and
// queues it with the reader of its reply record.
#include <type_traits>

#include "app/api/AuthDataManager.h"
#include "app/net/UrlText.h"
#include "app/messages/ApiConstants.h"
#include "app/messages/Endpoints.h"
#include "app/frame/Notifications.h"
#include "engine/net/WebRequest.h"

namespace Obrin::QELWorld {

// The reply handler for the record type T.
template <class T>
struct ReplyHandlers {
    // Matches the reader type HandleResponse expects. On a false return pOut is left as it was,
    // and HandleResponse then tries the text as a JSON array, so a record's FromJson has to refuse
    // a text that is not its object.
    static bool Read(std::string_view pText, ApiData& pOut) {
        T record;
        if (!record.FromJson(pText)) return false;
        pOut = ApiData::Of(std::move(record));
        return true;
    }
    // Picks at compile time what HandleResponse does beyond reading the record: AuthResponse,
    // GetDetailsResponse and GameLoadResponse also update the manager's own state, and any other T
    // stays Plain and just reaches the callback. A new record that must change that state needs a
    // line here and a case in the switch of HandleResponse.
    static QELRequest::Handler Make() {
        AuthDataManager::ReplyKind kind = AuthDataManager::ReplyKind::Plain;
        if constexpr (std::is_same_v<T, AuthResponse>) kind = AuthDataManager::ReplyKind::Auth;
        if constexpr (std::is_same_v<T, GetDetailsResponse>) kind = AuthDataManager::ReplyKind::Details;
        if constexpr (std::is_same_v<T, GameLoadResponse>) kind = AuthDataManager::ReplyKind::GameLoad;
        // The handler captures the kind by value and gets the manager when it is called, so it
        // holds no pointer that could go stale while the request is queued.
        return [kind](AuthDataManager& pManager, const Engine::WebRequest& pRequest) {
            return pManager.HandleResponse(pRequest, &Read, kind);
        };
    }
};

namespace {

constexpr const char* POST = Engine::WebRequest::POST;

}  // namespace

// The body is serialised before the call returns, so pDataModel need not outlive it.
// HandleResponse takes Success from status 200 and a non-empty body alone: a refused login
// therefore has Success true and a non-null Details, and both must be checked before the member
// counts as signed in.
void AuthDataManager::Login(const LoginRequest& pDataModel, RequestCallbackDelegate pCallback,
                            bool pShowOverlay) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::LOGIN), pDataModel.ToJson(),
                 ReplyHandlers<AuthResponse>::Make(), std::move(pCallback), pShowOverlay);
}

// The reply is an AuthResponse as for Login, so an accepted registration also stores the ticket
// and the member, and no separate login call is needed.
void AuthDataManager::MiniRegPlus(const MiniRegRequest& pDataModel, RequestCallbackDelegate pCallback) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::REG_MINI_PLUS), pDataModel.ToJson(),
                 ReplyHandlers<AuthResponse>::Make(), std::move(pCallback), true);
}

// Shares its address with MiniRegPlus; the PATCH verb alone tells the service that this changes a
// registration instead of creating one.
void AuthDataManager::MiniRegPatch(const MiniRegPatchRequest& pDataModel, RequestCallbackDelegate pCallback) {
    BuildRequest(Engine::WebRequest::PATCH, ApiConstants::BuildUrl(Endpoints::REG_MINI_PLUS),
                 pDataModel.ToJson(), ReplyHandlers<AuthResponse>::Make(), std::move(pCallback), true);
}

// An accepted reply replaces the held member details, so CheckRegLevel gives the level the service
// returned without a further GetDetails call.
void AuthDataManager::UpgradeFullReg(const FullRegRequest& pDataModel, RequestCallbackDelegate pCallback) {
    BuildRequest(Engine::WebRequest::PUT, ApiConstants::BuildUrl(Endpoints::UPDATE_MEMBER),
                 pDataModel.ToJson(), ReplyHandlers<AuthResponse>::Make(), std::move(pCallback), true);
}

// The reply is handled as Plain: it goes to the callback and leaves the ticket and the held member
// unchanged.
void AuthDataManager::ForgotPassword(const ForgotPasswordRequest& pDataModel,
                                     RequestCallbackDelegate pCallback) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::FORGOT_PASSWORD), pDataModel.ToJson(),
                 ReplyHandlers<ForgotPasswordResponse>::Make(), std::move(pCallback), true);
}

void AuthDataManager::MandatePassword(const MandatePasswordRequest& pDataModel,
                                      RequestCallbackDelegate pCallback) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::MANDATE_VERIFY), pDataModel.ToJson(),
                 ReplyHandlers<MandatePasswordResponse>::Make(), std::move(pCallback), true);
}

void AuthDataManager::StartEmailVerification(const StartEmailVerifyRequest& pDataModel,
                                             RequestCallbackDelegate pCallback) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::START_EMAIL_VERIFY), pDataModel.ToJson(),
                 ReplyHandlers<StartEmailVerifyResponse>::Make(), std::move(pCallback), true);
}

// A reply that carries RF replaces the held details, registrations and subscriptions, but not the
// ticket, EMH or GMT. AutoLogin relies on this call to fill in the member, and it runs without the
// loading popup.
void AuthDataManager::GetDetails(const GetDetailsRequest& pDataModel, RequestCallbackDelegate pCallback) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::GET_DETAILS), pDataModel.ToJson(),
                 ReplyHandlers<GetDetailsResponse>::Make(), std::move(pCallback), false);
}

void AuthDataManager::SegmentData(const SegmentsRequest& pDataModel, RequestCallbackDelegate pCallback) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::SEGMENTATION), pDataModel.ToJson(),
                 ReplyHandlers<SegmentsResponse>::Make(), std::move(pCallback), false);
}

// Handled as Plain, as are TokenCredit and TokenDebit: HandleResponse keeps no balance in the
// manager, so the caller has to take it from the record in its callback.
void AuthDataManager::TokenBalance(const TokenBalanceRequest& pDataModel, RequestCallbackDelegate pCallback) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::TOKEN_BALANCE), pDataModel.ToJson(),
                 ReplyHandlers<TokenBalanceResponse>::Make(), std::move(pCallback), false);
}

void AuthDataManager::TokenCredit(const TokenCreditRequest& pDataModel, RequestCallbackDelegate pCallback) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::TOKEN_CREDIT), pDataModel.ToJson(),
                 ReplyHandlers<TokenCreditResponse>::Make(), std::move(pCallback), false);
}

void AuthDataManager::TokenDebit(const TokenDebitRequest& pDataModel, RequestCallbackDelegate pCallback) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::TOKEN_DEBIT), pDataModel.ToJson(),
                 ReplyHandlers<TokenDebitResponse>::Make(), std::move(pCallback), false);
}

// The caller decides on the loading popup here, whereas most calls fix that choice.
void AuthDataManager::SubmitScore(const SubmitScoreRequest& pDataModel, RequestCallbackDelegate pCallback,
                                  bool pOverlay) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::SUBMIT_SCORE), pDataModel.ToJson(),
                 ReplyHandlers<SubmitScoreResponse>::Make(), std::move(pCallback), pOverlay);
}

// Besides reaching the callback, the reply replaces _midtierUrls, which is why GameLoadResponse
// has a reply kind of its own.
void AuthDataManager::GameData(const GameLoadRequest& pDataModel, RequestCallbackDelegate pCallback) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::GAME_LOAD), pDataModel.ToJson(),
                 ReplyHandlers<GameLoadResponse>::Make(), std::move(pCallback), true);
}

void AuthDataManager::GameInit(const GameInitRequest& pDataModel, RequestCallbackDelegate pCallback) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::GAME_INIT), pDataModel.ToJson(),
                 ReplyHandlers<GameInitResponse>::Make(), std::move(pCallback), false);
}

void AuthDataManager::GameSweepstakesStart(const GameStartRequest& pDataModel,
                                           RequestCallbackDelegate pCallback) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::GAME_START), pDataModel.ToJson(),
                 ReplyHandlers<GameStartResponse>::Make(), std::move(pCallback), false);
}

void AuthDataManager::GameComplete(const GameCompleteRequest& pDataModel, RequestCallbackDelegate pCallback) {
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::GAME_COMPLETE), pDataModel.ToJson(),
                 ReplyHandlers<GameCompleteResponse>::Make(), std::move(pCallback), false);
}

// A GET with an empty body: the call has no request record, so nothing is serialised.
void AuthDataManager::GetFeaturedReward(RequestCallbackDelegate pCallback) {
    BuildRequest(Engine::WebRequest::GET, ApiConstants::BuildUrl(Endpoints::FEATURED_REWARD), "",
                 ReplyHandlers<FeaturedRewardResponse>::Make(), std::move(pCallback), false);
}

void AuthDataManager::DebugCall(RequestCallbackDelegate pCallback) {
    BuildRequest(Engine::WebRequest::GET, ApiConstants::BuildUrl(Endpoints::DEBUG_ENDPOINT), "",
                 ReplyHandlers<DebugResponse>::Make(), std::move(pCallback), false);
}

// The request travels in the query string, so pDataModel is not turned into JSON, and the address
// comes from BuildPromoUrl instead of BuildUrl.
void AuthDataManager::GetPromoInfo(const PromoRequest& pDataModel, RequestCallbackDelegate pCallback) {
    // The values are percent-encoded: a key or token from a link cannot change the query.
    std::string url = ApiConstants::BuildPromoUrl(Endpoints::PROMO_CHECK) + "?" +
                      UrlText::PromoQuery(pDataModel.promoKey, pDataModel.businessUnitId, pDataModel.gmt);
    BuildPromoRequest(url, ReplyHandlers<PromoResponse>::Make(), std::move(pCallback));
}

// Signs out locally first and tells the server afterwards, so the member is gone from this side
// whatever the server answers.
void AuthDataManager::Logout(RequestCallbackDelegate pCallback) {
    // Copied before ForgetMember, which clears _lastAuthTicket; the server call below still needs
    // the value.
    std::string ticket = _lastAuthTicket;
    ForgetMember();
    // Sent after ForgetMember, so whoever handles these two notifications already finds no member
    // and no ticket.
    SendNotification(Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL);
    SendNotification(Notifications::QEL_PLAYER_LOGOUT);
    // Without a ticket there is no session to end on the server: no request is queued and
    // pCallback is not invoked. GetLastAuthTicket depends on this when it calls Logout with an
    // empty ticket.
    if (ticket.empty()) return;
    LogoutRequest body;
    body.AuthTicket = ticket;
    BuildRequest(POST, ApiConstants::BuildUrl(Endpoints::LOGOUT), body.ToJson(),
                 ReplyHandlers<LogoutResponse>::Make(), std::move(pCallback), false);
}

}  // namespace Obrin::QELWorld
