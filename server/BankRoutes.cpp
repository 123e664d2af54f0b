// The token bank (balance, credit, debit), segments, the featured reward and the device details.
#include "server/ApiSupport.h"

namespace QelServer {

namespace {

using Impl = Service::Impl;

// Caps at INT32_MAX before narrowing, because the bank counts in 64 bits and the wire fields hold
// 32. A balance of 2147483648 is sent as 2147483647 rather than wrapping to a negative number.
int32_t Int32(int64_t pValue) {
    return static_cast<int32_t>(std::min<int64_t>(pValue, INT32_MAX));
}

// Reads the body, then the member, then the token. Each step that fails has already written its
// reply, so the handler just returns.
void Balance(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::TokenBalanceRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    auto m = RequireMember(s, in.Emh, in.Gmt, pRes);
    if (!m || !CheckAccountToken(*m, in.OnlineAccountToken, pRes)) return;
    BankState bank = s.Store->Balance(m->Id);
    Wire::TokenBalanceResponse out;
    out.balance = Int32(bank.Balance);
    out.earned_alltime = Int32(bank.Earned);
    ReplyRecord(pRes, out);
}

// Shared checks of credit and debit; the member, or none when answered.
template <class T>
std::optional<Member> BankRequest(Impl& s, const T& pIn, HttpResponse& pRes) {
    // Tokens are earned through rounds, chests and promotions; a member's own credit or debit is
    // a tool of test runs (bank.clientCredit), never of a live service.
    if (!s.Config.Bool("bank.clientCredit")) {
        // Checked before the member is looked up, so with the setting off the answer is this 403
        // whoever asks.
        ReplyError(pRes, 403, "Forbidden", "Tokens cannot be credited or debited here.");
        return std::nullopt;
    }
    auto m = RequireMember(s, pIn.Emh, pIn.Gmt, pRes);
    // The order matters: a missing member stops the chain before *m is read, and the first check
    // that fails is the only one to write a reply.
    if (!m || !CheckAccountToken(*m, pIn.OnlineAccountToken, pRes) || !CheckUserId(*m, pIn.UserId, pRes))
        return std::nullopt;
    long long limit = s.Config.Int("bank.maxCredit");
    // Both ends are included. With a limit of 500, amounts 1 and 500 pass while 0 and 501 answer
    // 400. Refusing zero and negatives keeps a debit from acting as a credit and the reverse.
    if (pIn.Amount <= 0 || pIn.Amount > limit) {
        ReplyError(pRes, 400, "Bad Request",
                   "The amount must be between 1 and " + std::to_string(limit) + ".");
        return std::nullopt;
    }
    if (pIn.Text1.size() > 200) {
        ReplyError(pRes, 400, "Bad Request", "The note is too long.");
        return std::nullopt;
    }
    return m;
}

// BankRequest has replied when it returns none. The figures sent come from the state that the
// store's Credit returns, not from a second read of the balance.
void Credit(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::TokenCreditRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    auto m = BankRequest(s, in, pRes);
    if (!m) return;
    BankState bank = s.Store->Credit(m->Id, in.Amount, "credit", in.Text1, NowSeconds());
    Wire::TokenCreditResponse out;
    out.balance = Int32(bank.Balance);
    out.earned_alltime = Int32(bank.Earned);
    out.submitted = true;
    out.message = std::to_string(in.Amount) + " tokens credited.";
    ReplyRecord(pRes, out);
}

void Debit(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::TokenDebitRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    auto m = BankRequest(s, in, pRes);
    if (!m) return;
    auto bank = s.Store->Debit(m->Id, in.Amount, "debit", in.Text1, NowSeconds());
    // An empty result means that the balance does not cover the amount. It has to be handled
    // before bank is dereferenced below.
    if (!bank) return ReplyError(pRes, 409, "Conflict", "There are not enough tokens in the bank.");
    Wire::TokenDebitResponse out;
    out.balance = Int32(bank->Balance);
    out.earned_alltime = Int32(bank->Earned);
    ReplyRecord(pRes, out);
}

// Finds the member by Gmt alone, so RequireMember and its comparison with Emh are not used, though
// the statuses 401 and 403 are kept.
void Segments(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    Wire::SegmentsRequest in;
    if (!ReadBody(pReq, pRes, in)) return;
    if (in.Gmt.empty()) return ReplyError(pRes, 401, "Unauthorized", "Please sign in first.");
    auto m = s.Store->MemberByGmt(in.Gmt);
    if (!m) return ReplyError(pRes, 403, "Forbidden", "The member identifiers are not valid.");
    Wire::SegmentsResponse out;
    // The list is an optional and needs a value before the loop dereferences it. A member without
    // segments gets an empty list.
    out.Segments.emplace();
    for (auto& code : SegmentsOf(*m, s.Store->Balance(m->Id), NowSeconds())) out.Segments->push_back({code});
    ReplyRecord(pRes, out);
}

void FeaturedReward(Impl& s, const HttpRequest&, HttpResponse& pRes) {
    auto model = s.Content();
    if (model->Featured.empty())
        return ReplyError(pRes, 404, "Not Found", "There is no featured reward today.");
    // One reward a game day, in turn.
    int64_t dayNumber = (NowSeconds() + int64_t(s.DayOffset()) * 60) / 86400;
    // The offset, in minutes, is added before the division and so moves the moment at which the
    // day number changes. Day 20000 with three rewards gives 20000 % 3 = 2, the third one. The
    // empty list was answered above, which keeps the modulo from dividing by zero.
    const auto& reward = model->Featured[static_cast<size_t>(dayNumber) % model->Featured.size()];
    Wire::FeaturedRewardResponse out;
    out.title = reward.Title;
    out.description = reward.Description;
    out.tokens = reward.Tokens;
    out.image = reward.Image;
    out.timestamp = NowMillis();
    ReplyRecord(pRes, out);
}

// The text after "pName/" up to the next space or semicolon.
std::string VersionAfter(const std::string& pAgent, const std::string& pName) {
    // A closing parenthesis ends the version too. "Edg/120.0 x" with the name "Edg" gives "120.0";
    // a name without a slash after it gives an empty text.
    auto at = pAgent.find(pName + "/");
    if (at == std::string::npos) return "";
    at += pName.size() + 1;
    auto end = pAgent.find_first_of(" ;)", at);
    return pAgent.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Guesses browser, system and device from substrings of the User-Agent header. No member is
// needed, and nothing is stored.
void DeviceDetails(Impl&, const HttpRequest& pReq, HttpResponse& pRes) {
    std::string agent = pReq.Header("User-Agent").substr(0, 512);
    auto has = [&](const char* pText) { return agent.find(pText) != std::string::npos; };
    Wire::DebugResponse out;
    // The order decides, as the first match wins: Edge agents also contain "Chrome" and "Safari",
    // and Chrome agents also contain "Safari".
    for (const char* browser : {"Edg", "Chrome", "Firefox", "Safari", "curl", "cpp-httplib"}) {
        if (!has(browser)) continue;
        out.BrowserName = std::string(browser) == "curl"  ? "libcurl"
                          : std::string(browser) == "Edg" ? "Edge"
                                                          : browser;
        out.BrowserVersion = VersionAfter(agent, browser);
        break;
    }
    // An unlisted client is named by the text before its first slash, so "MyApp/2.1" becomes
    // "MyApp". Without a slash the whole text is the name.
    if (out.BrowserName.empty())
        out.BrowserName = agent.empty() ? "Unknown" : agent.substr(0, agent.find('/'));
    // Mobile systems are tested before the desktop ones because Android agents also contain
    // "Linux" and iPhone agents "Mac OS X".
    if (has("Android")) {
        out.OperatingSystemName = "Android";
        auto at = agent.find("Android ");
        // Skips the eight characters of "Android ", so "Android 14; K" gives "14". With no closing
        // mark the rest of the agent is taken.
        if (at != std::string::npos)
            out.OperatingSystemVersion = agent.substr(at + 8, agent.find_first_of(";)", at) - at - 8);
        out.DeviceType = "mobile";
        out.DeviceName = "Android phone";
    } else if (has("iPhone") || has("iPad")) {
        out.OperatingSystemName = "iOS";
        out.DeviceType = has("iPad") ? "tablet" : "mobile";
        out.DeviceName = has("iPad") ? "iPad" : "iPhone";
    } else {
        out.OperatingSystemName = has("Windows")    ? "Windows"
                                  : has("Mac OS X") ? "macOS"
                                  : has("Linux")    ? "Linux"
                                                    : "Unknown";
        out.DeviceType = "desktop";
        out.DeviceName = "Desktop computer";
    }
    out.DisplayWidthPixel = pReq.Header("X-Display-Width").substr(0, 8);
    out.DisplayHeightPixel = pReq.Header("X-Display-Height").substr(0, 8);
    out.ScreenType = out.DeviceType == "desktop" ? "pointer" : "touch";
    uint32_t hash = 2166136261u;  // FNV-1a of the agent text
    for (unsigned char c : agent) hash = (hash ^ c) * 16777619u;
    // Clearing the top bit keeps the id from being negative as an int32_t. Equal agent texts,
    // after the cut to 512 characters, get equal ids.
    out.UserAgentId = static_cast<int32_t>(hash & 0x7FFFFFFF);
    ReplyRecord(pRes, out);
}

}  // namespace

// No call passes pNeedsAccess, so these routes keep its default of true.
void Service::Impl::RegisterBankRoutes() {
    using E = Wire::Endpoints;
    AddApiRoute(*this, "POST", E::TOKEN_BALANCE, &Balance);
    AddApiRoute(*this, "POST", E::TOKEN_CREDIT, &Credit);
    AddApiRoute(*this, "POST", E::TOKEN_DEBIT, &Debit);
    AddApiRoute(*this, "POST", E::SEGMENTATION, &Segments);
    AddApiRoute(*this, "GET", E::FEATURED_REWARD, &FeaturedReward);
    AddApiRoute(*this, "GET", E::DEBUG_ENDPOINT, &DeviceDetails);
}

}  // namespace QelServer
