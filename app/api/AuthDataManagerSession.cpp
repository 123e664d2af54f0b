// The signed-in state of AuthDataManager: the member, EMH and GMT with their stored keys,
// auto-login, registration levels and the per-member sweepstakes entry count.
#include <chrono>

#include "app/frame/PopupLiteRegToken.h"
#include "app/api/AuthDataManager.h"
#include "app/api/EncryptedPlayerPref.h"
#include "app/api/KeyHash.h"
#include "app/api/SessionKeys.h"
#include "app/api/StoredCredentials.h"
#include "app/frame/Notifications.h"
#include "app/frame/ViewToken.h"
#include "engine/store/PlayerPrefs.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {

namespace {

// One listener for the whole process, shared by all managers; setting another replaces it.
// StoreMember calls it when the member changes.
std::function<void(const std::string&)> gUserIdListener;

// The in-memory value, or the stored one when the in-memory value is empty.
const std::string& Remembered(std::string& pValue, const char* pKey) {
    // The stored value is cached in pValue, so the store is read again only while the result is
    // empty.
    if (pValue.empty()) pValue = EncryptedPlayerPref::GetValue(pKey).value_or("");
    return pValue;
}

// An empty value has to delete the stored key as well. Otherwise Remembered would find the memory
// empty and bring the old member's value back from the store.
void Remember(std::string& pValue, const char* pKey, const std::string& pNew) {
    pValue = pNew;
    if (pNew.empty())
        EncryptedPlayerPref::RemoveValue(pKey);
    else
        EncryptedPlayerPref::SetValue(pKey, pNew);
}

}  // namespace

void AuthDataManager::SetUserIdListener(std::function<void(const std::string&)> pListener) {
    gUserIdListener = std::move(pListener);
}

const std::string& AuthDataManager::EMH() {
    return Remembered(_emh, SessionKeys::AUTO_LOGIN_EMH_KEY);
}
const std::string& AuthDataManager::GMT() {
    return Remembered(_gmt, SessionKeys::AUTO_LOGIN_GMT_KEY);
}
void AuthDataManager::SetEMH(const std::string& pValue) {
    Remember(_emh, SessionKeys::AUTO_LOGIN_EMH_KEY, pValue);
}
void AuthDataManager::SetGMT(const std::string& pValue) {
    Remember(_gmt, SessionKeys::AUTO_LOGIN_GMT_KEY, pValue);
}

std::string AuthDataManager::SweepsEntriesKey(const std::string& pEmailHash) {
    return Sha256Hex(pEmailHash);
}

// Without member details there is no key to store under, so the count then lives in memory alone.
// With them it is saved at once under the hash of the member's EmailHash, which keeps the counts
// of several members apart.
void AuthDataManager::SetSweepsEntries(int pValue) {
    _sweepsEntries = pValue;
    if (!_currentUserDetails) return;
    Engine::PlayerPrefs::SetInt(SweepsEntriesKey(_currentUserDetails->EmailHash), pValue);
    Engine::PlayerPrefs::Save();
}

// Points into the manager's own optional: ForgetMember ends its validity, and a new login or
// details reply changes what it shows, so do not keep it across calls.
const MemberDetailResponse* AuthDataManager::GetMemberDetails() const {
    return _currentUserDetails ? &*_currentUserDetails : nullptr;
}

const std::vector<RegistrationStatusResponse>* AuthDataManager::GetMemberRegistrationDetails() const {
    return _currentUserRegistrationDetails ? &*_currentUserRegistrationDetails : nullptr;
}

const std::vector<SubscriptionStatusResponse>* AuthDataManager::GetMemberSubscriptionDetails() const {
    return _currentUserSubscriptionDetails ? &*_currentUserSubscriptionDetails : nullptr;
}

// Levels can be compared as numbers, 1 to 3; -1 means no member is held or the level text is not
// one of the three known.
int AuthDataManager::CheckRegLevel() const {
    if (!_currentUserDetails) return -1;
    const std::string& level = _currentUserDetails->RegLevel;
    if (level == SessionKeys::MINI_REG) return 1;
    if (level == SessionKeys::MINI_REG_PLUS) return 2;
    if (level == SessionKeys::FULL_REG) return 3;
    return -1;
}

bool AuthDataManager::IsMemberStartDateWithinThreeDays() const {
    if (!_currentUserSubscriptionDetails) return false;
    if (!_currentUserRegistrationDetails) return false;
    const auto now = DateTime::Now().Utc;
    for (const RegistrationStatusResponse& registration : *_currentUserRegistrationDetails)
        if (registration.CblCode == "QELWORLDAPP" &&
            registration.DateCreated.Utc + std::chrono::hours(72) <= now)
            return true;
    return false;
}

void AuthDataManager::StoreMember(const MemberDetailStatusResponse& pMember) {
    const MemberDetailResponse& details = *pMember.MemberDetailResponse;
    // Worked out before the assignments below, which would make both tests false. GMT() may come
    // from the store, so after a restart the token can match; the missing details still make the
    // member count as new, and the listener and the entry count are served.
    const bool newMember = !_currentUserDetails || GMT() != details.GlobalMemberToken;
    _currentUserDetails = details;
    _currentUserRegistrationDetails = pMember.RegistrationStatusResponses;
    _currentUserSubscriptionDetails = pMember.SubscriptionStatusResponses;
    SetEMH(details.EmailHash);
    SetGMT(details.GlobalMemberToken);
    if (newMember) {
        if (gUserIdListener) gUserIdListener(details.GlobalMemberToken);
        _sweepsEntries = Engine::PlayerPrefs::GetInt(SweepsEntriesKey(details.EmailHash), 0);
    }
    _autoLoggedIn = false;
}

// Clears memory and the stored EMH and GMT together, so the next start finds nobody to sign in.
void AuthDataManager::ForgetMember() {
    _currentUserDetails.reset();
    _currentUserRegistrationDetails.reset();
    _currentUserSubscriptionDetails.reset();
    SetEMH("");
    SetGMT("");
    _autoLoggedIn = false;
    ClearTicket();
    // The stored count stays: the member details are already gone when it would be written.
    _sweepsEntries = 0;
}

// The EMH and GMT are taken by value because Logout clears the manager's own strings, to which
// EMH() and GMT() return references.
void AuthDataManager::AutoLogin(std::string pEMH, std::string pGMT, bool pIsAppStart,
                                RequestCallbackDelegate pCallback) {
    // Skipped at app start: EMH() and GMT() fall back to the store, so a pair read from there
    // would match and the details would not be loaded. On this return pCallback is not invoked.
    if (!pIsAppStart && pEMH == EMH() && pGMT == GMT()) return;  // the member already held
    _autoLoggingIn = true;
    if (!pIsAppStart) Logout();
    // Must follow Logout, since ForgetMember sets the flag back to false and empties the values
    // set next.
    _autoLoggedIn = true;
    SetEMH(pEMH);
    SetGMT(pGMT);
    // From now on the start-up sign-in uses the stored EMH and GMT, not a password.
    StoredCredentials::Forget();
    if (!pIsAppStart)
        Mvc::Facade::Instance().SendNotification(
            Notifications::VIEW_MANAGER_LOAD_VIEW,
            Mvc::Body(std::make_shared<ViewToken>(ViewName::WorldMap, ViewToken::Steps{})));
    GetDetailsRequest request;
    request.Emh = EMH();
    request.Gmt = GMT();
    GetDetails(request, std::move(pCallback));
    _autoLoggingIn = false;
}

std::optional<std::string> AuthDataManager::GetLastAuthTicket() {
    if (!_lastAuthTicket.empty()) return _lastAuthTicket;
    // The ticket is empty here, so Logout clears the member and sends its notifications but queues
    // no server call.
    Logout();
    SendNotification(Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL);
    // Comes after the request to close all popups, which would otherwise take the sign-in popup
    // down too.
    Mvc::Facade::Instance().SendNotification(Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP,
                                             Mvc::Body(std::make_shared<PopupLiteRegToken>(
                                                 PopupName::PopupLiteReg, nullptr, LiteRegState::SignIn)));
    return std::nullopt;
}

}  // namespace Obrin::QELWorld
