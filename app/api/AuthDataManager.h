#pragma once
// The app's only client of the member and game service. Every call becomes a request in one
// first-in, first-out queue that sends one request at a time from the per-frame update; the
// reply is read into its record and handed to the caller's callback. The client fetches its own
// access token, keeps the member's auth ticket for 20 minutes, sorts validation failures into
// field messages and holds the loading popup while overlay requests run. It also holds who is
// signed in: the member details, EMH and GMT (kept in protected storage), auto-login and sign-out.
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/api/QELRequest.h"
#include "app/messages/AccountMessages.h"
#include "app/messages/GameMessages.h"
#include "app/messages/PromoMessages.h"
#include "engine/core/GameObject.h"

namespace Engine {
class Routine;
}

namespace Obrin::QELWorld {

class PopupToken;

class AuthDataManager : public Engine::Component {
public:
    using FailureDetails = QELWorld::FailureDetails;

    static constexpr float AUTH_TICKET_EXPIRY = 1200;
    // Every request gives up after this long, the access-token request included.
    static constexpr float REQUEST_TIMEOUT = 5;
    static constexpr const char* ACCESS_TOKEN_REQUEST_NAME = "Access Token Request";
    static constexpr const char* OBJECT_NAME = "AuthDataManager";

    // The one instance; the first access creates it on a new object kept across scene loads.
    static AuthDataManager* Instance();
    // The instance when one exists; never creates one.
    static AuthDataManager* Existing();

    // ---- server calls (the callback may be empty) ----
    void Login(const LoginRequest& pDataModel, RequestCallbackDelegate pCallback, bool pShowOverlay);
    void MiniRegPlus(const MiniRegRequest& pDataModel, RequestCallbackDelegate pCallback);
    void MiniRegPatch(const MiniRegPatchRequest& pDataModel, RequestCallbackDelegate pCallback);
    void UpgradeFullReg(const FullRegRequest& pDataModel, RequestCallbackDelegate pCallback);
    void ForgotPassword(const ForgotPasswordRequest& pDataModel, RequestCallbackDelegate pCallback);
    void MandatePassword(const MandatePasswordRequest& pDataModel, RequestCallbackDelegate pCallback);
    void StartEmailVerification(const StartEmailVerifyRequest& pDataModel, RequestCallbackDelegate pCallback);
    void GetDetails(const GetDetailsRequest& pDataModel, RequestCallbackDelegate pCallback);
    void SegmentData(const SegmentsRequest& pDataModel, RequestCallbackDelegate pCallback);
    void TokenBalance(const TokenBalanceRequest& pDataModel, RequestCallbackDelegate pCallback);
    void TokenCredit(const TokenCreditRequest& pDataModel, RequestCallbackDelegate pCallback);
    void TokenDebit(const TokenDebitRequest& pDataModel, RequestCallbackDelegate pCallback);
    void SubmitScore(const SubmitScoreRequest& pDataModel, RequestCallbackDelegate pCallback, bool pOverlay);
    void GameData(const GameLoadRequest& pDataModel, RequestCallbackDelegate pCallback);
    void GameInit(const GameInitRequest& pDataModel, RequestCallbackDelegate pCallback);
    void GameSweepstakesStart(const GameStartRequest& pDataModel, RequestCallbackDelegate pCallback);
    void GameComplete(const GameCompleteRequest& pDataModel, RequestCallbackDelegate pCallback);
    void GetFeaturedReward(RequestCallbackDelegate pCallback);
    void DebugCall(RequestCallbackDelegate pCallback);
    void GetPromoInfo(const PromoRequest& pDataModel, RequestCallbackDelegate pCallback);
    // Sign-out: forgets the member at once; tells the service when a ticket was held.
    void Logout(RequestCallbackDelegate pCallback = {});

    // The reward page addresses of the latest game-load reply; nullptr before the first one.
    const MidtierUrls* MidTierUrls() const { return _midtierUrls ? &*_midtierUrls : nullptr; }

    // ---- signed-in state ----
    // In memory when set, else the stored key (which then becomes the in-memory value).
    const std::string& EMH();
    const std::string& GMT();
    // In memory and in protected storage; an empty value deletes the stored key.
    void SetEMH(const std::string& pValue);
    void SetGMT(const std::string& pValue);
    bool AutoLoggedIn() const { return _autoLoggedIn; }
    bool AutoLoggingIn() const { return _autoLoggingIn; }
    int SweepsEntries() const { return _sweepsEntries; }
    // The in-memory count and, while member details are held, the member's stored count.
    void SetSweepsEntries(int pValue);

    const MemberDetailResponse* GetMemberDetails() const;
    const std::vector<RegistrationStatusResponse>* GetMemberRegistrationDetails() const;
    const std::vector<SubscriptionStatusResponse>* GetMemberSubscriptionDetails() const;
    // -1 without member details or for an unknown level; 1 "MiniReg", 2 "MiniRegPlus", 3 "FullReg".
    int CheckRegLevel() const;
    // True for a registration made through this app three days ago or earlier.
    bool IsMemberStartDateWithinThreeDays() const;
    // Signs in with EMH and GMT (a launch link or storage), then fetches the member details.
    // Taken by value: the sign-out it may run first clears the values it is often given.
    void AutoLogin(std::string pEMH, std::string pGMT, bool pIsAppStart, RequestCallbackDelegate pCallback);
    // The ticket while one is held; otherwise signs out, opens the sign-in popup and returns none.
    std::optional<std::string> GetLastAuthTicket();

    // The failure details of a validation outcome, or none when it is valid.
    static FailureDetailsPtr DetermineFailure(const std::optional<ValidationResponses>& pValidation);
    // The stored-preference key of a member's sweepstakes entry count.
    static std::string SweepsEntriesKey(const std::string& pEmailHash);

    // ---- hooks for other subsystems and tests ----
    // Told the member's GMT when a new member signs in (the analytics user id).
    static void SetUserIdListener(std::function<void(const std::string&)> pListener);
    // Told about every request as it leaves, with its headers set.
    static void SetRequestSentObserver(
        std::function<void(const QELRequest&, const Engine::WebRequest&)> pObserver);
    size_t QueueLength() const { return _requests.size(); }
    bool IsIdle() const { return _idle; }
    bool HasAccessToken() const { return !_accessToken.empty(); }
    float AccessTokenTimeout() const { return _accessTokenTimeout; }
    bool HasAuthTicket() const { return !_lastAuthTicket.empty(); }
    float AuthTicketTimeout() const { return _lastAuthTicketTimeout; }
    std::shared_ptr<PopupToken> LoadingPopupToken() const { return _currentPopupToken; }
    // Why the last request got no reply at all (untrusted certificate, another host's
    // certificate, no answer from the address); "" when it was answered.
    const std::string& LastFailureText() const { return _lastFailureText; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    enum class ReplyKind { Plain, Auth, Details, GameLoad };
    using Reader = bool (*)(std::string_view pText, ApiData& pOut);
    template <class T>
    friend struct ReplyHandlers;

    // Queues a request whose reply is read by pHandler.
    void BuildRequest(const char* pMethod, const std::string& pUrl, std::string pBody,
                      QELRequest::Handler pHandler, RequestCallbackDelegate pCallback, bool pOverlay);
    void BuildPromoRequest(const std::string& pUrl, QELRequest::Handler pHandler,
                           RequestCallbackDelegate pCallback);
    void Enqueue(std::shared_ptr<Engine::WebRequest> pRequest, QELRequest::Handler pHandler,
                 RequestCallbackDelegate pCallback, bool pOverlay, std::string pName);
    void CheckAccessToken();
    void GetAccessToken();
    ReplyOutcome HandleAccessToken(const Engine::WebRequest& pRequest);
    void SendNext();
    Engine::Routine SendWebRequest(std::shared_ptr<Engine::WebRequest> pRequest);
    void FinishRequest(QELRequest& pRecord, const Engine::WebRequest& pRequest);
    ReplyOutcome HandleResponse(const Engine::WebRequest& pRequest, Reader pReader, ReplyKind pKind);
    FailureDetailsPtr HandleAuthResponse(const AuthResponse& pReply);
    bool UpdateAuthTicket(const std::string& pTicket);
    void StoreMember(const MemberDetailStatusResponse& pMember);
    // Clears the member, EMH, GMT (and their stored keys), the ticket and the in-memory count.
    void ForgetMember();
    void ClearTicket();
    void AddOverlay();
    void RemoveOverlay();
    void WatchRegLevel();
    void SendNotification(const char* pName);

    // Access token and ticket.
    std::string _accessToken;
    float _accessTokenTimeout = -1;
    std::string _lastAuthTicket;
    float _lastAuthTicketTimeout = -1;
    // The queue: the request in flight stays at its head until its reply has been handled.
    std::deque<QELRequest> _requests;
    bool _idle = true;
    std::string _lastFailureText;
    std::shared_ptr<PopupToken> _currentPopupToken;
    int _previousRegLevel = std::numeric_limits<int>::min();
    std::optional<QELWorld::MidtierUrls> _midtierUrls;

    // Signed-in state.
    std::optional<MemberDetailResponse> _currentUserDetails;
    std::optional<std::vector<RegistrationStatusResponse>> _currentUserRegistrationDetails;
    std::optional<std::vector<SubscriptionStatusResponse>> _currentUserSubscriptionDetails;
    std::string _emh;
    std::string _gmt;
    bool _autoLoggedIn = false;
    bool _autoLoggingIn = false;
    int _sweepsEntries = 0;
};

}  // namespace Obrin::QELWorld
