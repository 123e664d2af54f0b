/*
 * Carries a launch link's promotion from its text to a popup. AddPromoData stores the key and any
 * sign-in data, and Update then moves things on by one check per frame: sign-in, forcing the world
 * map, the lookup, and presenting the front of the queue. The reply comes back through
 * PromoDataReceived, which clears the key and fills the queue. The steps share _promoData,
 * _processing, _mapRequested and _promos, so the order of the checks in Update matters.
 */
#include "app/promo/PromoManager.h"

#include <cctype>

#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/frame/RDebug.h"
#include "app/frame/ViewToken.h"
#include "app/messages/ApiConstants.h"
#include "app/promo/PromoHost.h"
#include "app/promo/PromoLink.h"
#include "engine/core/Settings.h"
#include "engine/core/SoleInstance.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {

namespace {

Engine::SoleInstance<PromoManager> gInstance;

bool IsHex(char pChar) {
    // The cast is needed because isxdigit is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    return std::isxdigit(static_cast<unsigned char>(pChar)) != 0;
}

// The host part of an absolute address ("https://host:port/path" -> "host").
std::string PromoManagerHostOf(const std::string& pUrl) {
    size_t start = pUrl.find("://");
    // Without a scheme the host starts at the first character, so "host/path" also gives "host".
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = pUrl.find_first_of(":/", start);
    return pUrl.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void PromoManagerSend(const char* pName, Mvc::Body pBody = {}) {
    Mvc::Facade::Instance().SendNotification(pName, std::move(pBody));
}

}  // namespace

PromoManager* PromoManager::Instance() {
    return gInstance.Get();
}

PromoManager* PromoManager::Create() {
    return gInstance.GetOrCreate(OBJECT_NAME);
}

void PromoManager::Awake() {
    // An instance that fails to claim the slot stops here and is not kept across scene loads.
    if (!gInstance.Claim(this)) return;
    if (!gameObject()->parent()) Engine::DontDestroyOnLoad(gameObject());
}

void PromoManager::OnDestroy() {
    gInstance.Release(this);
}

// ---- launch data ----

std::string PromoManager::WebDomain() {
    std::string domain = Engine::Settings::Instance().TextOr(WEB_DOMAIN_KEY, "");
    return domain.empty() ? PromoManagerHostOf(ApiConstants::BASE_PROD_URL()) : domain;
}

void PromoManager::AddPromoData(const std::string& pDeeplinkDetails) {
    // The first key wins until its lookup has been answered; a link arriving meanwhile is dropped
    // whole, its sign-in data included.
    if (_promoData) return;
    PromoLink link = PromoLink::Parse(pDeeplinkDetails, WebDomain());
    if (!link.isPromo) return;
    // Runs before the key is checked, so a promotion link without a key can still sign the member
    // in. Both values must be present.
    if (!link.emh.empty() && !link.gmt.empty()) SetAutoLoginData(link.emh, link.gmt);
    if (link.promoKey.empty()) {
        RDebug::Log("[PromoManager] BusinessUnitId: " + std::to_string(link.businessUnitId) +
                    " - PromoKey: ");
        // Never the query: it may carry the member's identifiers.
        RDebug::Log("[PromoManager] Initial Data: " + PromoLink::WithoutQuery(pDeeplinkDetails));
        return;
    }
    PromoInfo info;
    info.businessUnitId = link.businessUnitId;
    info.promoKey = link.promoKey;
    _promoData = std::move(info);
}

bool PromoManager::IsEmailHashForm(const std::string& pEMH) {
    if (pEMH.size() != 64) return false;
    for (char c : pEMH)
        if (!IsHex(c)) return false;
    return true;
}

bool PromoManager::IsMemberTokenForm(const std::string& pGMT) {
    // 8-4-4-4-12 hexadecimal digits.
    if (pGMT.size() != 36) return false;
    // The dashes stand at 8, 13, 18 and 23 because each group adds its length plus one: 8, then
    // 8+1+4, 13+1+4 and 18+1+4.
    for (size_t i = 0; i < pGMT.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? pGMT[i] != '-' : !IsHex(pGMT[i])) return false;
    }
    return true;
}

bool PromoManager::SetAutoLoginData(const std::string& pEMH, const std::string& pGMT) {
    // Both values are checked before either is stored, so a rejected pair leaves earlier data and
    // the flag untouched.
    if (!IsEmailHashForm(pEMH) || !IsMemberTokenForm(pGMT)) {
        // Never the values: they are credentials.
        RDebug::LogWarning(
            "[PromoManager] launch-link sign-in data ignored: not of the form of a member's identifiers");
        return false;
    }
    EMH = pEMH;
    GMT = pGMT;
    AutoLoginDataAvailable = true;
    return true;
}

// ---- the per-frame check ----

void PromoManager::Update() {
    IPromoHost* host = GetPromoHost();
    if (!host) return;
    ViewName view = host->CurrentViewName();
    // Before a real view is up nothing is consumed: the sign-in data, the key and the queue all
    // wait for a later frame.
    if (view == ViewName::NONE || view == ViewName::Splash) return;
    if (AutoLoginDataAvailable) {
        // Cleared before the call so that one accepted pair leads to one sign-in attempt, not one
        // per frame.
        AutoLoginDataAvailable = false;
        host->AutoLogin(EMH, GMT);
    }
    if (view == ViewName::WorldMap) {
        // Reaching the map ends the request, so the next time the player is elsewhere with
        // something waiting, a new one can be sent.
        _mapRequested = false;
    } else if (_promoData || !_promos.empty()) {
        // Away from the map neither the lookup nor the presenting below runs; both wait until the
        // map is the current view.
        ForceWorldMap(*host);
        return;
    }
    if (!_processing && _promoData) {
        std::string gmt = host->SessionGmt();
        // An empty session GMT means no member is signed in yet; the key stays and is tried again
        // on the next frame. The GMT sent is the session's, not the one from the link.
        if (!gmt.empty()) {
            _promoData->gmt = gmt;
            SendPromoDataRequest(*_promoData);
        }
    }
    // Only the front item is tested, so one that cannot be shown yet holds back those behind it.
    if (!_promos.empty() && !host->CurrentlyTransitioning() && CanShowPromo(*_promos.front())) {
        // The local pointer keeps the item alive after it leaves the queue.
        std::shared_ptr<PromoData> promo = _promos.front();
        _promos.pop_front();
        LoadPromoPopup(promo);
    }
}

void PromoManager::ForceWorldMap(const IPromoHost& pHost) {
    // While the requested transition runs this returns at once. If no transition is running and
    // the view is still not the map, the request is sent again.
    if (_mapRequested && pHost.CurrentlyTransitioning()) return;
    _mapRequested = true;
    PromoManagerSend(Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL);
    PromoManagerSend(Notifications::VIEW_MANAGER_LOAD_VIEW,
                     Mvc::Body(std::make_shared<ViewToken>(ViewName::WorldMap, ViewToken::Steps{})));
}

// ---- the lookup ----

void PromoManager::SendPromoDataRequest(PromoInfo& pPromo) {
    IPromoHost* host = GetPromoHost();
    if (!host) return;
    // Set before the request goes out, so that a reply delivered within the call leaves the flag
    // false, and Update sends no second request while one is open.
    _processing = true;
    // The reply can come after this component is destroyed; the weak reference then yields null
    // and the reply is dropped.
    Engine::Weak<PromoManager> self(this);
    host->GetPromoInfo(pPromo.GetRequest(), [self](const PromoResponse* pData, bool pSuccess) {
        if (PromoManager* manager = self.Get()) manager->PromoDataReceived(pData, pSuccess);
    });
}

void PromoManager::PromoDataReceived(const PromoResponse* pData, bool pSuccess) {
    _processing = false;
    // The key is given up on failure too, so a failed lookup is not repeated and a new link can be
    // accepted.
    _promoData.reset();
    RDebug::Log(std::string("[PromoManager] Success: ") + (pSuccess ? "True" : "False"));
    if (!pSuccess || !pData) return;
    // Transactions are queued ahead of launch activities, and that is the order in which they are
    // presented.
    if (pData->transactions)
        for (const Transaction& transaction : *pData->transactions) AddTransactionPromo(transaction);
    if (pData->launchActivities)
        for (const LaunchActivity& activity : *pData->launchActivities) AddLaunchActivityPromo(activity);
}

void PromoManager::AddTransactionPromo(const Transaction& pTransaction) {
    PromoMode mode = pTransaction.transactionType == "qel_tokens"    ? PromoMode::TokenPromo
                     : pTransaction.transactionType == "qel_contest" ? PromoMode::SweepsPromo
                                                                     : PromoMode::None;
    // Transactions of other types are not queued.
    if (mode == PromoMode::None) return;
    auto promo = std::make_shared<PromoData>();
    promo->mode = mode;
    promo->transaction = pTransaction;
    _promos.push_back(std::move(promo));
}

void PromoManager::AddLaunchActivityPromo(const LaunchActivity& pActivity) {
    auto promo = std::make_shared<PromoData>();
    if (pActivity.type == "bonus_sweeps") {
        // This mode needs the bonus path data before it can be shown; CanShowPromo holds it back
        // until then.
        promo->mode = PromoMode::SweepsPath;
        if (pActivity.launchActivityParams) promo->name = pActivity.launchActivityParams->cid;
    } else if (pActivity.type == "deeplink") {
        promo->mode = PromoMode::Deeplink;
    } else {
        return;
    }
    promo->activity = pActivity;
    _promos.push_back(std::move(promo));
}

// ---- presenting ----

bool PromoManager::CanShowPromo(const PromoData& pPromo) const {
    IPromoHost* host = GetPromoHost();
    if (!host || host->CurrentlyTransitioning() || host->OpenPopups() != 0) return false;
    if (pPromo.mode == PromoMode::SweepsPath && !_bonusPaths) return false;
    ViewName view = host->CurrentViewName();
    if (view == ViewName::Splash) return false;
    // The jump acts on the map itself, so it waits until the map is the current view and has
    // settled.
    if (pPromo.mode == PromoMode::Deeplink && (view != ViewName::WorldMap || !host->MapSettled()))
        return false;
    return true;
}

void PromoManager::LoadPromoPopup(const std::shared_ptr<PromoData>& pPromo) {
    if (!pPromo) return;
    switch (pPromo->mode) {
        case PromoMode::Deeplink: {
            // The conditional makes a temporary optional, which the const reference keeps alive to
            // the end of the case.
            const auto& params = pPromo->activity ? pPromo->activity->launchActivityParams : std::nullopt;
            if (params && params->location == LOCATION_NEWEST)
                PromoManagerSend(Notifications::QEL_GO_TO_NEWEST_NODE);
            // A deeplink opens no popup. A location other than LOCATION_NEWEST does nothing, and
            // the item has already left the queue.
            return;
        }
        case PromoMode::SweepsPath:
            if (!_bonusPaths) return;
            if (_bonusPaths->actions) {
                // With several "bonus" actions the last one supplies the image, addresses and id,
                // while every "bonusad" action is collected.
                for (const QelAction& action : *_bonusPaths->actions) {
                    if (action.type == "bonus") {
                        pPromo->tileImage = action.qel_world_tile_image_fixed;
                        pPromo->rulesUrl = action.rulesUrl;
                        pPromo->factsUrl = action.factsUrl;
                        pPromo->id = action.id;
                    } else if (action.type == "bonusad") {
                        pPromo->adsData.push_back(action);
                    }
                }
            }
            break;
        case PromoMode::TokenPromo:
        case PromoMode::SweepsPromo:
            break;
        case PromoMode::None:
            return;
    }
    auto token = std::make_shared<PopupToken>(PopupName::PopupPromo);
    token->AllowDismissOutside = false;
    token->RequestBody = Mvc::Body(pPromo);
    PromoManagerSend(Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP, Mvc::Body(token));
}

}  // namespace Obrin::QELWorld
