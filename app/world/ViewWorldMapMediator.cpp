/*
 * Connects the world map to the app's notifications and the service: a notification starts a
 * request, and the answer goes to the map, to the promo manager or out as another notification.
 * Login starts the game data and token balance loads, while a change of registration level fetches
 * the segments that the map then sends with the member's attributes. A game data answer also
 * passes through the version check, which may open an update popup. The map can be absent when a
 * notification or an answer arrives, so it is looked up and tested at each use. A load that fails
 * without an error answer is tried again once its popup is answered.
 */
#include "app/world/ViewWorldMapMediator.h"

#include <charconv>

#include "app/api/AuthDataManager.h"
#include "app/config/ForcedUpdateTokenBody.h"
#include "app/config/PopupForcedUpdate.h"
#include "app/frame/AppSettings.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/frame/RDebug.h"
#include "app/net/ConnectionManager.h"
#include "app/world/PageScroll.h"
#include "app/promo/PromoManager.h"
#include "app/world/ViewWorldMap.h"
#include "mvc/Facade.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {
namespace {

// Cuts the text at the dots and keeps empty pieces: "1.2.3" gives three parts, "1." gives "1" and
// "", and an empty text gives one empty part. The result therefore has at least one element.
std::vector<std::string> SplitVersion(const std::string& pVersion) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = pVersion.find('.', start);
        parts.push_back(pVersion.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

// The whole text has to be a number that fits. "12b", "+5", " 5" and an overflowing value all give
// nullopt, where a plain prefix parse would take the 12 from "12b".
std::optional<long long> ParseInt(const std::string& pText) {
    long long value = 0;
    const char* end = pText.data() + pText.size();
    auto [ptr, ec] = std::from_chars(pText.data(), end, value);
    if (ec != std::errc() || ptr != end || pText.empty()) return std::nullopt;
    return value;
}

}  // namespace

// A name occurs once: setting it again replaces the value in its old place, and new names go to
// the end, so the order of first setting is kept.
void UserAttributes::Set(const std::string& pName, Value pValue) {
    for (auto& entry : Entries)
        if (entry.first == pName) {
            entry.second = std::move(pValue);
            return;
        }
    Entries.emplace_back(pName, std::move(pValue));
}

// The pointer leads into Entries itself, so a later Set may change what it shows. Null means the
// name was never set.
const UserAttributes::Value* UserAttributes::Find(const std::string& pName) const {
    for (const auto& entry : Entries)
        if (entry.first == pName) return &entry.second;
    return nullptr;
}

std::string UserAttributes::ToString() const {
    // Names only: the values describe the member.
    std::string out;
    for (const auto& entry : Entries) out += (out.empty() ? "" : ",") + entry.first;
    return out;
}

ViewWorldMapMediator::ViewWorldMapMediator(std::string pName, ViewWorldMap* pView)
    : ViewMediator(std::move(pName), pView) {}

ViewWorldMap* ViewWorldMapMediator::Map() const { return GetViewComponentAs<ViewWorldMap>(); }

// The base class's names are kept and these are added. A new branch in HandleNotification needs
// its name here as well, or the notification won't be delivered.
std::vector<std::string> ViewWorldMapMediator::ListNotificationInterests() const {
    auto names = ViewMediator::ListNotificationInterests();
    names.insert(names.end(), {Notifications::QEL_PLAYER_LOGIN, Notifications::QEL_PLAYER_LOGOUT,
                               Notifications::QEL_LOAD_GAME_DATA, Notifications::QEL_REG_LEVEL_CHANGED,
                               Notifications::QEL_GO_TO_NEWEST_NODE});
    return names;
}

void ViewWorldMapMediator::HandleNotification(Mvc::Notification& pNotification) {
    ViewMediator::HandleNotification(pNotification);
    const std::string& name = pNotification.GetName();
    if (name == Notifications::QEL_PLAYER_LOGIN) {
        // These calls don't wait for each other's answers, so nothing may depend on the order in
        // which the answers come back.
        SendLoginEvent();
        LoadGameData();
        LoadTokenBalance();
        AuthDataManager::Instance()->GetFeaturedReward(nullptr);
    } else if (name == Notifications::QEL_PLAYER_LOGOUT) {
        // A logout announced during an automatic login is ignored, which keeps the run-wide state
        // and the current map.
        if (AuthDataManager::Instance()->AutoLoggingIn()) return;
        // The shared state and the scroll are reset before the map is requested again, so that the
        // new map starts from the reset values.
        ViewWorldMap::LatestUnlockedWorldIndex = 0;
        ViewWorldMap::FtuxOverlaySeen = false;
        if (ViewWorldMap* map = Map()) map->ClearPageScroll();
        else PageScroll::Clear();
        RequestLoadView(ViewName::WorldMap);
    } else if (name == Notifications::QEL_LOAD_GAME_DATA) {
        LoadGameData();
    } else if (name == Notifications::QEL_REG_LEVEL_CHANGED) {
        // The answer carries the segments on to the map's SendLoginAnalytics, so this is also what
        // gets the member's attributes sent.
        GetSegmentData();
    } else if (name == Notifications::QEL_GO_TO_NEWEST_NODE) {
        if (ViewWorldMap* map = Map()) map->GoToNewestNode();
    }
}

// ---- loads ----

void ViewWorldMapMediator::LoadGameData() {
    // Serves the login, the reload notification and the retry from OnResponse alike. The
    // identifiers are read afresh on each call, so a retry uses the current ones.
    AuthDataManager* api = AuthDataManager::Instance();
    GameLoadRequest request;
    // Without both identifiers the service answers with the public game data.
    if (!api->EMH().empty() && !api->GMT().empty()) {
        request.Emh = api->EMH();
        request.Gmt = api->GMT();
    }
    api->GameData(request, RequestCallbackDelegate::ForMediator(
                               *this, [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
                                   OnGameDataLoaded(pData, pSuccess, pDetails);
                               }));
}

namespace {
// Takes the first entry of type "bonus" in list order and returns a copy. A missing list and a
// list without such an entry both give nullopt, which the caller passes on to the promo manager.
std::optional<QelContent> FirstBonusContent(const GameLoadResponse& pResponse) {
    if (!pResponse.gameData || !pResponse.gameData->content) return std::nullopt;
    for (const QelContent& content : *pResponse.gameData->content)
        if (content.type == "bonus") return content;
    return std::nullopt;
}
}  // namespace

void ViewWorldMapMediator::OnGameDataLoaded(const ApiData& pData, bool pSuccess,
                                            const FailureDetailsPtr& pFailureDetails) {
    // The order of the tests matters: an unsuccessful call gets a popup, while failure details on
    // a successful one are only logged. The data is looked at only after both.
    if (!pSuccess) {
        GenericErrorPopup(pData);
    } else if (pFailureDetails) {
        RDebug::LogError("FAILURE");
    } else if (const GameLoadResponse* response = pData.As<GameLoadResponse>()) {
        // The check doesn't stop the load: even when it opens a forced update popup, the map and
        // the promo manager still get their data.
        if (response->gameData && response->gameData->appData) CheckAppVersion(*response->gameData->appData);
        if (ViewWorldMap* map = Map()) map->InitializeWithGameData(*response);
        if (PromoManager* promo = PromoManager::Instance()) promo->SetBonusPathData(FirstBonusContent(*response));
    } else {
        RDebug::LogError("FAILURE: the game data answer is of another kind");
    }
    // Reached on all the branches above, so a failed load doesn't hold back the ready signal.
    NotifyViewReady();
}

void ViewWorldMapMediator::LoadTokenBalance() {
    AuthDataManager* api = AuthDataManager::Instance();
    // Unlike the game data, the balance isn't requested at all unless both identifiers are
    // present.
    if (api->EMH().empty() || api->GMT().empty()) return;
    TokenBalanceRequest request;
    request.Emh = api->EMH();
    request.Gmt = api->GMT();
    request.OnlineAccountToken = api->GMT();
    api->TokenBalance(request, RequestCallbackDelegate::ForMediator(
                                   *this, [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
                                       OnTokenBalanceResponse(pData, pSuccess, pDetails);
                                   }));
}

void ViewWorldMapMediator::OnTokenBalanceResponse(const ApiData& pData, bool pSuccess,
                                                  const FailureDetailsPtr& pFailureDetails) {
    // A failed balance request is dropped without a popup or a notification, so listeners hear
    // nothing of it. An answer of another kind does notify, but without a body, so receivers have
    // to cope with an empty one.
    if (!pSuccess) return;
    if (pFailureDetails) {
        RDebug::LogError("FAILURE");
        return;
    }
    if (const TokenBalanceResponse* balance = pData.As<TokenBalanceResponse>())
        SendNotification(Notifications::QEL_PLAYER_TOKEN_BALANCE,
                         Mvc::Body(std::make_shared<TokenBalanceBody>(*balance)));
    else
        SendNotification(Notifications::QEL_PLAYER_TOKEN_BALANCE);
}

void ViewWorldMapMediator::GetSegmentData() {
    AuthDataManager* api = AuthDataManager::Instance();
    if (api->GMT().empty()) return;
    SegmentsRequest request;
    request.Gmt = api->GMT();
    api->SegmentData(request, RequestCallbackDelegate::ForMediator(
                                  *this, [this](const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pDetails) {
                                      OnSegmentationResponse(pData, pSuccess, pDetails);
                                  }));
}

void ViewWorldMapMediator::OnSegmentationResponse(const ApiData& pData, bool, const FailureDetailsPtr&) {
    // The success flag and the details are ignored, and the kind of answer alone decides. A
    // segments answer without a list still sends the attributes, with an empty segment text; codes
    // A and B give "A,B".
    const SegmentsResponse* response = pData.As<SegmentsResponse>();
    if (!response) return;
    std::string segments;
    if (response->Segments)
        for (const SegmentObjects& segment : *response->Segments)
            segments += (segments.empty() ? "" : ",") + segment.Code;
    if (ViewWorldMap* map = Map()) map->SendLoginAnalytics(segments);
}

// ---- events ----

void ViewWorldMapMediator::TrackAttribution(const std::string& pName) {
    SendNotification(Notifications::TRACK_ATTRIBUTION_EVENT, Mvc::Body(std::make_shared<AnalyticsToken>(pName)));
}

void ViewWorldMapMediator::SendLoginEvent() {
    const MemberDetailResponse* member = AuthDataManager::Instance()->GetMemberDetails();
    if (!member) return;
    // The texts are compared exactly, and any other level counts as unrecognised. Each case
    // reports twice, once for attribution and once as an ordinary event. Without member details
    // neither is sent.
    if (member->RegLevel == "MiniRegPlus") {
        TrackAttribution(ViewWorldMap::ATTR_MINI_REG_PLUS_USER_LOAD);
        TrackEvent("MiniRegPlus_User_Load");
    } else if (member->RegLevel == "FullReg") {
        TrackAttribution(ViewWorldMap::ATTR_FULL_REG_USER_LOAD);
        TrackEvent("FullReg_User_Load");
    } else {
        TrackAttribution(ViewWorldMap::ATTR_UNRECOGNIZED_USER_LOAD);
        TrackEvent("Unrecognized_User_Load");
    }
}

// ---- version check ----

int ViewWorldMapMediator::CompareVersionCode(const std::string& pCurrent, const std::string& pOther) {
    auto current = ParseInt(pCurrent);
    auto other = ParseInt(pOther);
    // A part that isn't a number makes the current version count as newer. Comparing "1.x" with
    // "1.2" therefore gives 1, and CheckAppVersion opens no popup.
    if (!current || !other) return 1;
    if (*current == *other) return 0;
    return *current > *other ? 1 : -1;
}

int ViewWorldMapMediator::CompareVersions(const std::string& pCurrent, const std::string& pOther) {
    std::vector<std::string> current = SplitVersion(pCurrent);
    std::vector<std::string> other = SplitVersion(pOther);
    // The first differing part decides, and parts compare as numbers: for "1.10" against "1.9", 10
    // beats 9 and the result is 1, where a text comparison would say the opposite.
    for (size_t j = 0; j < current.size() && j < other.size(); ++j)
        if (int c = CompareVersionCode(current[j], other[j]); c != 0) return c;
    // Only the parts both versions have are compared, so "2.1" and "2.1.4" count as equal.
    return 0;
}

void ViewWorldMapMediator::CheckAppVersion(const QelAppData& pData) {
    std::shared_ptr<AppSettings> settings = AppSettings::RetrieveAppSettings(false);
    if (!settings) return;
    const std::string& current = settings->buildVersionString;
    const std::string& minimum = pData.app_version_android_minimum;
    // The minimum comes first and returns, so one check opens at most one popup. With 1.4.0
    // installed and a minimum of 1.5.0, 4 is below 5 and the forced popup opens. An empty minimum
    // skips the test.
    if (!minimum.empty() && CompareVersions(current, minimum) < 0) {
        OpenUpdatePopup(minimum, true);
        return;
    }
    const std::string& recommended = pData.app_version_android_recommended;
    if (recommended.empty() || CompareVersions(current, recommended) >= 0) return;
    // This flag holds back only the recommendation; the forced popup above is opened regardless of
    // it.
    if (PopupForcedUpdate::HAS_UPDATE_BEEN_RECOMMENDED) return;
    OpenUpdatePopup(recommended, false);
}

void ViewWorldMapMediator::OpenUpdatePopup(const std::string& pVersion, bool pForced) {
    auto token = std::make_shared<PopupToken>(PopupName::PopupForcedUpdate);
    token->RequestBody = Mvc::Body(std::make_shared<ForcedUpdateTokenBody>(pVersion, pForced));
    RequestPopup(token);
}

// ---- errors ----

void ViewWorldMapMediator::GenericErrorPopup(const ApiData& pData) {
    std::string text;
    PopupToken::OnResponse callback;
    // An error answer shows its own text and leaves the callback empty, so closing that popup
    // doesn't reload. Any other failure shows the connection message and gets a callback that
    // does.
    if (const ErrorResponse* error = pData.As<ErrorResponse>()) {
        text = error->ToString();
        RDebug::LogError(text);
    } else {
        RDebug::LogError(pData ? "the game data could not be loaded" : "the game data got no answer");
        text = ConnectionManager::ConnectionErrorMsg();
        // The popup may outlive the mediator, so the callback holds a weak pointer, found by name.
        // If the mediator is gone when the popup is answered, lock gives null and nothing happens.
        std::weak_ptr<Mvc::Mediator> self = Mvc::Facade::Instance().RetrieveMediator(GetName());
        callback = [self](std::shared_ptr<PopupToken> pToken) {
            if (auto mediator = std::dynamic_pointer_cast<ViewWorldMapMediator>(self.lock()))
                mediator->OnResponse(std::move(pToken));
        };
    }
    RequestPopup(std::make_shared<PopupModalToken>(PopupName::PopupModal, std::move(callback), true, "Error!", text,
                                                   "OK", ""));
}

// The token isn't looked at, so whatever the response, the load starts again. If it fails the same
// way, the popup opens once more.
void ViewWorldMapMediator::OnResponse(std::shared_ptr<PopupToken>) { LoadGameData(); }

}  // namespace Obrin::QELWorld
