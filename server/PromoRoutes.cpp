// The promotion lookup: a key's transactions (granted once per member) and launch activities.
#include "server/ApiSupport.h"

namespace QelServer {

namespace {

using Impl = Service::Impl;

// These codes travel in the reply's errorCode; a malformed businessUnitId goes through ReplyError
// with a 400 instead.
constexpr int PROMO_OK = 0;
constexpr int PROMO_UNKNOWN_KEY = 1001;
constexpr int PROMO_NO_MEMBER = 1002;
constexpr int PROMO_CLAIMED = 1003;

// Both lists are emplaced so a refusal carries present but empty lists, not unset ones.
void ReplyPromo(HttpResponse& pRes, int pCode, const std::string& pText) {
    Wire::PromoResponse out;
    out.errorCode = pCode;
    out.errorDescription = pText;
    out.transactions.emplace();
    out.launchActivities.emplace();
    ReplyRecord(pRes, out);
}

void CheckPromo(Impl& s, const HttpRequest& pReq, HttpResponse& pRes) {
    std::string key = pReq.Param("promo-key");
    std::string unitText = pReq.Param("businessUnitId");
    std::string gmt = pReq.Param("gmt");
    int unit = 100;
    if (!unitText.empty()) {
        // Nine digits at most keeps the value to 999999999, which fits a 32-bit int, and the
        // digits-only test rules out signs and spaces, so stoi cannot throw.
        if (unitText.size() > 9 || unitText.find_first_not_of("0123456789") != std::string::npos)
            return ReplyError(pRes, 400, "Bad Request", "businessUnitId must be a number.");
        unit = std::stoi(unitText);
    }
    auto model = s.Content();
    auto it = model->Promos.find(key);
    // A key that belongs to another business unit gets the same answer as an unknown one.
    if (key.empty() || it == model->Promos.end() || it->second.BusinessUnit != unit)
        return ReplyPromo(pRes, PROMO_UNKNOWN_KEY, "The promotion key is not known.");
    const PromoDef& promo = it->second;
    auto m = gmt.empty() ? std::nullopt : s.Store->MemberByGmt(gmt);
    if (!m) return ReplyPromo(pRes, PROMO_NO_MEMBER, "Please sign in to use this promotion.");

    Wire::PromoResponse out;
    out.errorCode = PROMO_OK;
    out.errorDescription = "Success";
    out.transactions.emplace();
    out.launchActivities = promo.Activities;
    // A promotion with only activities skips the claim, so it can succeed repeatedly.
    if (!promo.Transactions.empty()) {
        PromoGrant grant;
        for (const auto& t : promo.Transactions) {
            // Token amounts add up: two qel_tokens transactions of 50 and 25 grant 75. Other types
            // add nothing to the grant but are still listed on success.
            if (t.Type == "qel_tokens") grant.Tokens += t.Data.tokens;
            if (t.Type == "qel_contest") grant.Entries.emplace_back(t.ContestId, t.Entries);
        }
        if (s.Store->ClaimPromo(m->Id, promo.Key, grant, s.Day(), NowSeconds())) {
            for (const auto& t : promo.Transactions) out.transactions->push_back({t.Type, t.Data});
        } else {
            // The transaction list stays empty here, while launchActivities is still sent.
            out.errorCode = PROMO_CLAIMED;
            out.errorDescription = "This promotion has already been claimed.";
        }
    }
    ReplyRecord(pRes, out);
}

}  // namespace

void Service::Impl::RegisterPromoRoutes() {
    AddWebRoute(*this, std::string("GET /api/1.0/") + Wire::Endpoints::PROMO_CHECK, &CheckPromo);
}

}  // namespace QelServer
