/*
 * Provides what the route handlers share: it binds them into the tables of Service::Impl, writes
 * replies, checks member identifiers and turns stored members into wire records. IssueToken saves
 * a token's hash in the Store and returns the raw token to the caller. For access tokens there is
 * also an in-memory map: KnownAccess reads just that map, while HasAccess asks the Store and
 * refreshes it. AccessMutex guards the map and ModelMutex the content model pointer.
 */
#include "server/ApiSupport.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace QelServer {

// Files the handler under "METHOD endpoint"; adding the same pair again replaces the earlier one.
// The lambda keeps a raw pointer to the Impl, which must stay at its address for as long as the
// table is used.
void AddApiRoute(Service::Impl& pImpl, const char* pMethod, const char* pEndpoint, RouteFn pFn,
                 bool pNeedsAccess) {
    Service::Impl* impl = &pImpl;
    pImpl.Api[std::string(pMethod) + " " + pEndpoint] = {
        [impl, pFn](const HttpRequest& pReq, HttpResponse& pRes) { pFn(*impl, pReq, pRes); }, pNeedsAccess};
}

void AddWebRoute(Service::Impl& pImpl, const std::string& pMethodAndPath, RouteFn pFn) {
    Service::Impl* impl = &pImpl;
    pImpl.Web[pMethodAndPath] = [impl, pFn](const HttpRequest& pReq, HttpResponse& pRes) {
        pFn(*impl, pReq, pRes);
    };
}

// Prefixes go into a list rather than a map, so they keep the order in which they were added and
// duplicates are not merged.
void AddWebPrefix(Service::Impl& pImpl, const std::string& pMethodAndPrefix, RouteFn pFn) {
    Service::Impl* impl = &pImpl;
    pImpl.WebPrefixes.emplace_back(
        pMethodAndPrefix,
        [impl, pFn](const HttpRequest& pReq, HttpResponse& pRes) { pFn(*impl, pReq, pRes); });
}

void ReplyJson(HttpResponse& pRes, int pStatus, std::string pJson) {
    pRes.Status = pStatus;
    pRes.ContentType = "application/json";
    pRes.Body = std::move(pJson);
}

// The status is written twice, as the HTTP status and as code in the body, so both carry the same
// number.
void ReplyError(HttpResponse& pRes, int pStatus, const std::string& pTitle, const std::string& pDetail) {
    Wire::ErrorResponse error;
    error.code = pStatus;
    error.title = pTitle;
    error.detail = pDetail;
    ReplyRecord(pRes, error, pStatus);
}

void ReplyHtml(HttpResponse& pRes, int pStatus, std::string pHtml) {
    pRes.Status = pStatus;
    pRes.ContentType = "text/html; charset=utf-8";
    pRes.Body = std::move(pHtml);
}

// Resolves the member from the two identifiers. A missing one gives 401; an unknown Gmt and a hash
// that does not match share one 403. On nullopt the reply is already written, so callers just
// return.
std::optional<Member> RequireMember(Service::Impl& pImpl, const std::string& pEmh, const std::string& pGmt,
                                    HttpResponse& pRes) {
    if (pEmh.empty() || pGmt.empty()) {
        ReplyError(pRes, 401, "Unauthorized", "Please sign in first.");
        return std::nullopt;
    }
    auto member = pImpl.Store->MemberByGmt(pGmt);
    if (!member || !SecureEquals(member->EmailHash, pEmh)) {
        ReplyError(pRes, 403, "Forbidden", "The member identifiers are not valid.");
        return std::nullopt;
    }
    return member;
}

// The token is optional: an empty one passes, and otherwise it must equal the member's Gmt or Oat.
// When it returns false the 403 is already in pRes.
bool CheckAccountToken(const Member& pMember, const std::string& pToken, HttpResponse& pRes) {
    if (pToken.empty() || SecureEquals(pToken, pMember.Gmt) || SecureEquals(pToken, pMember.Oat)) return true;
    ReplyError(pRes, 403, "Forbidden", "The account token does not belong to this member.");
    return false;
}

// Zero stands for an id that was not sent and passes; any other value must equal the member's
// CustId.
bool CheckUserId(const Member& pMember, int32_t pUserId, HttpResponse& pRes) {
    if (pUserId == 0 || pUserId == pMember.CustId()) return true;
    ReplyError(pRes, 403, "Forbidden", "The user id does not belong to this member.");
    return false;
}

namespace {

// Saturates instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would give a
// negative number.
int32_t Clamp32(int64_t pValue) {
    return static_cast<int32_t>(std::clamp<int64_t>(pValue, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

Wire::DateTime At(int64_t pUnixSeconds) {
    using namespace std::chrono;
    return Wire::DateTime::FromUtc(time_point_cast<microseconds>(sys_seconds{seconds{pUnixSeconds}}));
}

}  // namespace

Wire::MemberDetailResponse MemberDetails(const Member& m) {
    Wire::MemberDetailResponse d;
    d.OnlineAccountToken = m.Oat;
    d.GlobalMemberToken = m.Gmt;
    d.StreamNumber = 1;
    // Both numbers are computed from the Id, so a member gets the same pair on each call. Id 20
    // gives 158380 % 100000 = 58380 here and 2094580 % 100000 = 94580 below.
    d.SubscriberRandomIdA = Clamp32((m.Id * 7919) % 100000);
    d.SubscriberRandomIdB = Clamp32((m.Id * 104729) % 100000);
    d.Title = m.Title;
    d.FirstName = m.FirstName;
    d.LastName = m.LastName;
    // An empty AddressLine1 stands for "no address": the id is then 0, and the country and address
    // status below are left empty to match.
    d.AddressId = m.AddressLine1.empty() ? 0 : Clamp32(m.Id);
    d.AddressLine1 = m.AddressLine1;
    d.AddressLine2 = m.AddressLine2;
    d.City = m.City;
    d.State = m.State;
    d.ZipCode = m.ZipCode;
    d.CountryCode = m.AddressLine1.empty() ? "" : "US";
    d.Email = m.Email;
    d.EmailHash = m.EmailHash;
    d.DateOfBirth = m.DateOfBirth;
    // Uses a day offset of 0, unlike Day(), which applies the configured one, so the two may name
    // different dates for the same moment.
    d.FirstEverRegDate = GameDay(m.CreatedAt, 0);
    d.AddressStatusCode = m.AddressLine1.empty() ? "" : "V";
    d.NameStatusCode = m.FirstName.empty() || m.LastName.empty() ? "I" : "V";
    d.EmailStatusCode = m.EmailVerified ? "V" : "U";
    d.IsNameAddressIncomplete = m.FirstName.empty() || m.LastName.empty() || m.AddressLine1.empty();
    d.IsTestAccount = m.IsTest;
    d.IsPasswordPresent = !m.PasswordHash.empty();
    d.CustId = m.CustId();
    d.OnlineFileStatusCode = 1;
    d.RegLevel = m.RegLevel;
    return d;
}

Wire::MemberDetailStatusResponse MemberStatus(const Member& m, bool pIsNew) {
    Wire::MemberDetailStatusResponse s;
    s.MemberDetailResponse = MemberDetails(m);
    Wire::RegistrationStatusResponse reg;
    reg.IsNewUser = pIsNew;
    reg.DateCreated = At(m.CreatedAt);
    reg.IsEverRegistered = true;
    reg.CblCode = "QELWORLDAPP";
    s.RegistrationStatusResponses = std::vector<Wire::RegistrationStatusResponse>{reg};
    std::vector<Wire::SubscriptionStatusResponse> subs;
    for (const auto& code : Split(m.Subscriptions, ',')) {
        // Skips the empty pieces that a doubled or trailing comma would leave, so no subscription
        // without a code is sent.
        if (code.empty()) continue;
        Wire::SubscriptionStatusResponse sub;
        sub.SubscriptionCode = code;
        sub.IsEverSubscribed = true;
        // Mailable depends on the verified address alone, so it has the same value for all
        // subscriptions of a member.
        sub.IsMailable = m.EmailVerified;
        sub.CurrentEmailOptInStatusCode = 1;
        subs.push_back(sub);
    }
    s.SubscriptionStatusResponses = subs;
    s.Preferences.Text = "{}";
    return s;
}

Wire::Rewards RewardsOf(const ContentModel& pModel, const BankState& pBank) {
    Wire::Rewards r;
    // The first level is the fallback when no range holds the total, so the model must have at
    // least one level: front() on an empty list is undefined.
    const LevelDef* level = &pModel.Levels.front();
    for (const auto& l : pModel.Levels)
        if (pBank.Earned >= l.Min && pBank.Earned <= l.Max) level = &l;
    r.level = level->Level;
    r.level_name = level->Name;
    r.balance = Clamp32(pBank.Balance);
    r.all_time_token = Clamp32(pBank.Earned);
    r.has_rewards_spin = false;
    r.level_details = level->Details;
    return r;
}

std::vector<std::string> SegmentsOf(const Member& m, const BankState& pBank, int64_t pNow) {
    std::vector<std::string> out;
    out.push_back("QEL_" + ToUpper(m.RegLevel));
    // The limit is 259200 seconds, three days: an account aged 259199 seconds is still new, one
    // aged exactly 259200 is returning.
    out.push_back(pNow - m.CreatedAt < 3 * 86400 ? "QEL_NEW_MEMBER" : "QEL_RETURNING_MEMBER");
    if (pBank.Balance > 0) out.push_back("QEL_TOKEN_HOLDER");
    for (const auto& code : Split(m.Subscriptions, ','))
        if (!code.empty()) out.push_back("QEL_OPTIN_" + code);
    return out;
}

// ---- helpers of Service::Impl -----------------------------------------------------------------

std::shared_ptr<const ContentModel> Service::Impl::Content() const {
    // The lock covers just the copy of the pointer. The caller then shares ownership of that model
    // and can go on reading it even if Model is replaced meanwhile.
    std::shared_lock lock(ModelMutex);
    return Model;
}

std::string Service::Impl::Day() const {
    return GameDay(NowSeconds(), DayOffset());
}

namespace {

// How far ahead a token checked in the database is known to stay valid.
constexpr int64_t API_SUPPORT_ACCESS_AHEAD_SECONDS = 300;
constexpr size_t API_SUPPORT_ACCESS_KNOWN_MAX = 4096;

}  // namespace

// Keeps the map bounded. When it is full, expired entries go first, and if that frees nothing the
// whole map is emptied. This loses no token, since HasAccess checks the Store and not the map.
void Service::Impl::RememberAccess(const std::string& pHash, int64_t pValidUntil) {
    std::lock_guard lock(AccessMutex);
    if (AccessKnown.size() >= API_SUPPORT_ACCESS_KNOWN_MAX) {
        int64_t now = NowSeconds();
        std::erase_if(AccessKnown, [now](const auto& pEntry) { return pEntry.second <= now; });
        if (AccessKnown.size() >= API_SUPPORT_ACCESS_KNOWN_MAX) AccessKnown.clear();
    }
    AccessKnown[pHash] = pValidUntil;
}

// Answers from memory without touching the Store. False means only that the token is not known
// here, not that it is invalid. The token is hashed before the lock is taken, to keep the locked
// part short.
bool Service::Impl::KnownAccess(const HttpRequest& pReq) {
    std::string token = pReq.Header("Access-Token");
    if (token.empty() || token.size() > 256) return false;
    std::string hash = TokenHash(token);
    std::lock_guard lock(AccessMutex);
    auto it = AccessKnown.find(hash);
    return it != AccessKnown.end() && it->second > NowSeconds();
}

bool Service::Impl::HasAccess(const HttpRequest& pReq) {
    std::string token = pReq.Header("Access-Token");
    if (token.empty() || token.size() > 256) return false;
    std::string hash = TokenHash(token);
    int64_t now = NowSeconds();
    // Still valid a while from now: it may be trusted until then without asking again.
    int64_t ahead = now + API_SUPPORT_ACCESS_AHEAD_SECONDS;
    // A token with 1000 seconds left passes this lookup and is remembered for 300. One with 120
    // left fails it and is accepted by the second lookup instead, without being remembered, so the
    // map never vouches for it past its expiry.
    if (Store->FindToken("access", hash, ahead)) {
        RememberAccess(hash, ahead);
        return true;
    }
    return Store->FindToken("access", hash, now).has_value();
}

std::string Service::Impl::EmailHash(const std::string& pEmailKey) const {
    return KeyedHash(EmhKey, pEmailKey);
}

// Fills in the identifiers and creation time of a record that is not yet saved. Id, names,
// password hash and level are left to the caller, which must also insert it.
Member Service::Impl::NewMember(const std::string& pEmail, const std::string& pEmailKey) {
    Member m;
    m.Email = pEmail;
    m.EmailKey = pEmailKey;
    m.EmailHash = EmailHash(pEmailKey);
    m.Gmt = RandomUuid();
    m.Oat = RandomHex(16);
    m.CreatedAt = NowSeconds();
    return m;
}

// Stores the message in the outbox through the Store; no delivery takes place here.
void Service::Impl::SendMail(const std::string& pTo, const std::string& pSubject, const std::string& pBody,
                             const std::string& pLink, const std::string& pKind) {
    Mail mail;
    mail.CreatedAt = NowSeconds();
    mail.To = pTo;
    mail.Subject = pSubject;
    mail.Body = pBody;
    mail.Link = pLink;
    mail.Kind = pKind;
    Store->AddMail(mail);
    // The link carries a secret: the log only says where to find it.
    LogInfo("mail \"" + pSubject + "\" put into the outbox: " + Base + "outbox");
}

std::string Service::Impl::IssueToken(const std::string& pKind, int64_t pMemberId, int64_t pLifetimeSeconds) {
    std::string token = RandomToken();
    std::string hash = TokenHash(token);
    int64_t expiresAt = NowSeconds() + pLifetimeSeconds;
    Store->PutToken(pKind, hash, pMemberId, expiresAt);
    // An access token just issued is known to be valid for its whole lifetime, so it is remembered
    // until its real expiry and KnownAccess can accept it without a Store lookup.
    if (pKind == "access") RememberAccess(hash, expiresAt);
    // This is the one moment the raw token is available: the Store was given only its hash, so a
    // lost token must be replaced by a new one.
    return token;
}

}  // namespace QelServer
