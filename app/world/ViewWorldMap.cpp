/*
 * Runs the world map from opening to closing. ExitStasis subscribes to the worlds, requests
 * balance and game data and places the worlds; InitializeWithGameData then fills them, unlocks
 * what the progress allows and exchanges preloaded images. _worldLocked sets how far the map may
 * scroll, while LatestUnlockedWorldIndex separates a world just reached from one reached before,
 * and so decides whether the map scrolls and the clouds part slowly. Update watches for a new day,
 * and EnterStasis and OnDestroy release the subscriptions.
 */
#include "app/world/ViewWorldMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "app/api/AuthDataManager.h"
#include "app/frame/Constants.h"
#include "app/frame/Notifications.h"
#include "app/frame/RDebug.h"
#include "app/frame/Timing.h"
#include "app/messages/ApiConstants.h"
#include "app/model/PersistentHUDUrlToken.h"
#include "app/net/CachedImageManager.h"
#include "app/ui/WebViewHandler.h"
#include "app/world/CloudsController.h"
#include "app/world/DestinationNode.h"
#include "app/world/PageScroll.h"
#include "app/world/ViewWorldMapMediator.h"
#include "app/world/WorldContainer.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/core/AppFocus.h"
#include "engine/core/Props.h"
#include "engine/core/RectLayout.h"
#include "engine/core/UnusedAssets.h"
#include "engine/core/WallClock.h"
#include "engine/layout/FieldBinder.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiTree.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {
namespace {

constexpr float LIMIT_MARGIN = 50;

// The y of an object's centre in canvas units, measured from the canvas's centre.
float CanvasCentreY(const Engine::GameObject* pObject) {
    // The centre is converted from target to canvas units before half the canvas height is taken
    // off, so both terms share one unit and 0 means the middle of the canvas.
    Engine::Vec2 canvas = Engine::Screen::TargetToCanvas(Engine::UiTree::ScreenCenter(pObject));
    return canvas.y - Engine::Screen::CanvasSize().y / 2;
}

// The object's vertical scale on the canvas (its own and its parents').
float CanvasScaleY(const Engine::GameObject* pObject) {
    float scale = 1;
    for (const Engine::GameObject* o = pObject; o; o = o->parent()) scale *= o->rect().localScale.y;
    return scale;
}

}  // namespace

void ViewWorldMap::Send(const char* pName, Mvc::Body pBody) {
    Mvc::Facade::Instance().SendNotification(pName, std::move(pBody));
}

// ---- set-up ----

bool ViewWorldMap::Configure(const Engine::Props& pProps, std::string*) {
    // Emptied first, so configuring again replaces the offsets instead of appending to them. The
    // sprite names keep their present value when the property is missing.
    _scrollPositionOffsets.clear();
    for (const Engine::Props& offset : pProps.Array("scrollPositionOffsets"))
        _scrollPositionOffsets.push_back(static_cast<float>(offset.AsNumber()));
    _lockedNodeSprite = pProps.String("lockedNodeSprite", _lockedNodeSprite);
    _treasureSprite = pProps.String("treasureSprite", _treasureSprite);
    _allCompleteSprite = pProps.String("allCompleteSprite", _allCompleteSprite);
    return true;
}

void ViewWorldMap::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_scroll", _scroll);
    pBinder.Bind("_scrollContent", _scrollContent);
    pBinder.BindList("_worlds", _worlds);
    pBinder.BindList("_worldTransforms", _worldTransforms);
    pBinder.BindList("_clouds", _clouds);
    pBinder.Bind("_ftuxOverlay", _ftuxOverlay);
}

void ViewWorldMap::Initialize() {
    // Every world starts locked except the first, which also gives SetupPageScroll a highest
    // unlocked world before any data has come.
    _worldLocked.assign(_worldTransforms.size(), true);
    if (!_worldLocked.empty()) _worldLocked[0] = false;
    WorldCompletion::Initialize(static_cast<int>(_worlds.size()));
    _prevFrameDay = Today();
    _prevFrameTimeSet = true;
}

void ViewWorldMap::BuildInterface() { SetInteractionsEnabled(false); }

std::shared_ptr<ViewMediator> ViewWorldMap::CreateMediator() {
    return Mediator::Create<ViewWorldMapMediator>(CreateMediatorName(), this);
}

ViewWorldMapMediator* ViewWorldMap::GetMediator() const {
    return dynamic_cast<ViewWorldMapMediator*>(_mediator.get());
}

WorldContainer* ViewWorldMap::World(int pIndex) const {
    return pIndex >= 0 && pIndex < WorldCount() ? _worlds[pIndex].Get() : nullptr;
}

PageScroll* ViewWorldMap::Scroll() const { return _scroll.Get(); }

int64_t ViewWorldMap::Today() {
    // The day is counted from UTC shifted by DAY_OFFSET_MINUTES, so the device's time zone does
    // not affect when the map sees a new day.
    return Engine::WallClock::DayNumber(Engine::WallClock::UtcNow(), DAY_OFFSET_MINUTES);
}

void ViewWorldMap::OnDestroy() {
    Unsubscribe();
    KillById(FTUX_TWEEN_ID);
    View::OnDestroy();
}

// ---- opening and closing ----

void ViewWorldMap::ExitStasis(std::shared_ptr<ViewToken> pToken) {
    View::ExitStasis(std::move(pToken));
    ViewWorldMapMediator* mediator = GetMediator();
    if (mediator) {
        mediator->TrackEvent("Leanplum_Initialize");
        mediator->TrackEvent("TRUSTe_Initialize");
    }
    AuthDataManager* api = AuthDataManager::Instance();
    const MemberDetailResponse* member = api->GetMemberDetails();

    Subscribe();
    for (int i = WorldCount() - 1; i >= 0; --i)
        if (WorldContainer* world = World(i)) world->BuildNodes();

    // The overlay is for a user with no member details who was not logged in automatically and has
    // not seen it yet. Dragging stays off while it shows.
    _showingFTUX = !member && !FtuxOverlaySeen && !api->AutoLoggedIn();
    if (Engine::CanvasGroup* overlay = _ftuxOverlay.Get()) overlay->gameObject()->SetActive(_showingFTUX);
    if (PageScroll* scroll = Scroll()) scroll->DragEnabled = !_showingFTUX;

    if (!Engine::PlayerPrefs::HasKey(HIW_SEEN)) {
        if (mediator) mediator->RequestPopup(PopupName::PopupFirstTime);
        Engine::PlayerPrefs::SetInt(HIW_SEEN, 1);
        Engine::PlayerPrefs::Save();
    }

    if (_showingFTUX) {
        if (mediator) mediator->TrackEvent("Unrecognized_User_Load");
        if (Engine::CanvasGroup* overlay = _ftuxOverlay.Get()) {
            // The tween runs from the current alpha to 1, so the overlay has to start at 0 to fade
            // in.
            overlay->SetAlpha(0);
            Engine::TweenCanvasGroupAlpha(overlay, 1, FTUX_FADE_IN).SetEase(Engine::Ease::OutSine).SetId(FTUX_TWEEN_ID);
        }
    }

    if (mediator) {
        mediator->LoadTokenBalance();
        mediator->LoadGameData();
        if (member) {
            mediator->TrackEvent("Hub_Load", {{"RegLevel", member->RegLevel}});
            mediator->TrackAttribution(ATTR_HUB_LOAD);
        }
    }

    SetupWorldPositions();
    // Pair i belongs to world i + 1: with LatestUnlockedWorldIndex at 2, pairs 0 and 1 are moved
    // away at once. At -1, before any unlock, the loop does nothing.
    for (int i = 0; i < LatestUnlockedWorldIndex && i < static_cast<int>(_clouds.size()); ++i)
        if (CloudsController* clouds = _clouds[i].Get()) clouds->AnimateClouds(0, 0);
}

void ViewWorldMap::EnterStasis() {
    Unsubscribe();
    KillById(FTUX_TWEEN_ID);
    if (ViewWorldMapMediator* mediator = GetMediator()) mediator->StopMusic(_musicTrack, MUSIC_FADE_OUT);
    // Forgotten once stopped, so a second EnterStasis does not pass on the old track.
    _musicTrack = nullptr;
    View::EnterStasis();
}

void ViewWorldMap::AnimateOut() {
    SetInteractionsEnabled(false);
    View::AnimateOut();
}

void ViewWorldMap::Subscribe() {
    // Starting from a clean slate keeps a repeated call from doubling the listeners and losing the
    // earlier ids.
    Unsubscribe();
    for (int i = WorldCount() - 1; i >= 0; --i) {
        WorldContainer* world = World(i);
        if (!world) continue;
        int selected = world->WorldNodeSelected().AddListener([this](DestinationNode* pNode) { OnWorldNodeSelected(pNode); });
        int unlocked = world->NodeUnlocked().AddListener([this](DestinationNode* pNode) { OnNodeUnlocked(pNode); });
        // The list is indexed like the worlds; a missing world keeps the pair {0, 0}, which
        // Unsubscribe reads as nothing to remove.
        _listeners.resize(WorldCount(), {0, 0});
        _listeners[i] = {selected, unlocked};
    }
    // Back in front: the balance may have changed meanwhile (a purchase, another device).
    _focusListener = Engine::AppFocus::Subscribe([this](bool pFocused) {
        if (pFocused) CheckTokenBalance();
    });
    // A page may have changed it too (a redeemed reward).
    _webViewListener = WebViewHandler::OnWebViewClosed.AddListener([this] { CheckTokenBalance(); });
}

void ViewWorldMap::Unsubscribe() {
    for (int i = 0; i < static_cast<int>(_listeners.size()); ++i) {
        WorldContainer* world = World(i);
        if (!world) continue;
        if (_listeners[i].first) world->WorldNodeSelected().RemoveListener(_listeners[i].first);
        if (_listeners[i].second) world->NodeUnlocked().RemoveListener(_listeners[i].second);
    }
    // The ids are dropped along with the listeners, so Unsubscribe can run again from OnDestroy
    // after EnterStasis.
    _listeners.clear();
    if (_focusListener) Engine::AppFocus::Unsubscribe(_focusListener);
    _focusListener = 0;
    if (_webViewListener) WebViewHandler::OnWebViewClosed.RemoveListener(_webViewListener);
    _webViewListener = 0;
}

// ---- every frame ----

void ViewWorldMap::Update() {
    int64_t today = Today();
    // The flag keeps an unset _prevFrameDay from passing for a change of day. As the day is stored
    // again at the end of Update, one change asks for one reload.
    if (_prevFrameTimeSet && today != _prevFrameDay) {
        RDebug::Log("a new day: the map reloads");
        Send(Notifications::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL);
        if (ViewWorldMapMediator* mediator = GetMediator()) mediator->RequestLoadView(ViewName::WorldMap);
    }
    // Sets the limits once on the first frame; after that UnlockWorld renews them whenever the set
    // of unlocked worlds may have grown.
    if (!_doOnce) {
        _doOnce = true;
        SetupPageScroll();
    }
    _prevFrameDay = today;
    _prevFrameTimeSet = true;
}

// ---- placement and limits ----

float ViewWorldMap::AspectFactor() {
    int height = Engine::Screen::height();
    // A 2:3 portrait screen gives 1, and 1080 x 1920 gives 0.5625 x 1.5 = 0.84. The casts matter:
    // integer division would yield 0 on a portrait screen. A height of 0 falls back to 1.5.
    return height > 0 ? static_cast<float>(Engine::Screen::width()) / static_cast<float>(height) * 1.5f : 1.5f;
}

void ViewWorldMap::SetupWorldPositions() {
    float f = AspectFactor();
    float heights = 0;
    float offsets = 0;
    // World 0 stays where the layout put it, and its offset is not used here. Both sums
    // accumulate: with heights 2000 and 1800, offsets 0, 100 and 50 and a factor of 1, world 1
    // goes to 2100 and world 2 to 3800 + 150 = 3950.
    for (size_t i = 1; i < _worldTransforms.size(); ++i) {
        if (Engine::GameObject* below = _worldTransforms[i - 1].Get()) heights += below->rect().sizeDelta.y;
        if (i < _scrollPositionOffsets.size()) offsets += _scrollPositionOffsets[i];
        if (Engine::GameObject* world = _worldTransforms[i].Get())
            Engine::GameObject::SetDrawn(world->rect().anchoredPosition.y, heights + f * offsets);
    }
}

void ViewWorldMap::SetupPageScroll() {
    PageScroll* scroll = Scroll();
    if (!scroll) return;
    float canvasHeight = Engine::Screen::CanvasSize().y;
    int highest = -1;
    // Searching from the top finds the highest unlocked world; locked entries below it do not
    // shorten the range.
    for (int i = static_cast<int>(_worldLocked.size()) - 1; i >= 0; --i)
        if (!_worldLocked[i]) {
            highest = i;
            break;
        }
    if (highest >= 0) {
        float f = AspectFactor();
        float sum = 0;
        for (int i = 0; i <= highest && i < static_cast<int>(_worldTransforms.size()); ++i) {
            Engine::GameObject* world = _worldTransforms[i].Get();
            float offset = i < static_cast<int>(_scrollPositionOffsets.size()) ? _scrollPositionOffsets[i] : 0;
            // Heights 2000 and 1800 with offsets 0 and 100 and a factor of 1 sum to 1950 + 1850 =
            // 3800. On a canvas 1500 high the soft limit becomes 2300, and SetSoftLimit puts the
            // hard one at 2600.
            sum += (world ? world->rect().sizeDelta.y : 0) + f * offset - LIMIT_MARGIN;
        }
        // Never negative: worlds that fit on the canvas give a limit of 0, which keeps the lower
        // bound of PageScroll's clamps from rising above zero.
        scroll->SetSoftLimit(std::max(sum - canvasHeight, 0.0f));
    }
    scroll->UpperLimit = 0;
    Engine::GameObject* content = _scrollContent.Get();
    // The outermost bound for a drag, wider than the soft limit that the content eases back to.
    // Without content the range shrinks to 0.
    scroll->LowerLimit = content ? -Engine::RectLayout::Size(content).y : 0;
}

void ViewWorldMap::ClearPageScroll() { PageScroll::Clear(); }

float ViewWorldMap::ScrollTargetOf(Engine::GameObject* pNode, bool pConvert) const {
    Engine::GameObject* content = _scrollContent.Get();
    if (!content) return 0;
    float y = CanvasCentreY(pNode);
    // As a vector in the content's frame: its scale only (the map does not turn).
    if (pConvert) {
        // At a content scale of 2, 300 canvas units are 150 units of the content's position. A
        // scale near zero is skipped to avoid the division.
        float scale = CanvasScaleY(content);
        if (std::fabs(scale) > FLOAT_EPSILON) y /= scale;
    }
    // The result is the content y that brings the node to the canvas's centre: a node 300 above it
    // with the content at -500 gives -(300 + 500) = -800, which is 300 further down. ScrollTo then
    // clamps it to the soft limit.
    return -(y - content->rect().anchoredPosition.y);
}

void ViewWorldMap::ScrollToNode(Engine::GameObject* pNode, bool pConvert) {
    PageScroll* scroll = Scroll();
    if (scroll && pNode) scroll->ScrollTo(ScrollTargetOf(pNode, pConvert));
}

// ---- game data ----

void ViewWorldMap::InitializeWithGameData(const GameLoadResponse& pData) {
    AuthDataManager* api = AuthDataManager::Instance();
    // Both values being present is taken as the sign of a logged-in user, who no longer needs the
    // overlay.
    if (!api->EMH().empty() && !api->GMT().empty()) HideFtuxOverlay(nullptr);
    _gameData = pData.gameData;
    _rewards = pData.rewards;
    if (_gameData && _gameData->appData) {
        const QelAppData& app = *_gameData->appData;
        auto urls = std::make_shared<PersistentHUDUrlToken>();
        urls->FactsUrl = app.rules_base_url;
        urls->RulesUrl = app.rules_base_url;
        Send(Notifications::QEL_URLS_LOADED, Mvc::Body(urls));
        ApiConstants::SetPasswordUrls(app.mandate_password_url, app.reset_password_url, app.email_verification_url);
        Constants::SetInfoUrls(app.privacy_url, app.terms_of_use, app.faq);
    }
    static const std::vector<QelContent> NO_CONTENT;
    // Absent content becomes an empty list, so the worlds are still initialised. The list is
    // static because the reference outlives the expression that picks it.
    const std::vector<QelContent>& content = _gameData && _gameData->content ? *_gameData->content : NO_CONTENT;
    for (int i = 0; i < WorldCount(); ++i)
        if (WorldContainer* world = World(i)) world->InitializeWithWorldData(content);
    // The order matters: UnlockNodes settles LatestUnlockedWorldIndex, from which
    // HandlePreloadedImages picks the world whose images to load.
    UnlockNodes();
    CheckWorldsComplete();
    HandlePreloadedImages();
}

void ViewWorldMap::CheckWorldsComplete() {
    std::vector<WorldContainer*> worlds;
    // Missing worlds go in as null, so a position in this list stays the world's index.
    for (int i = 0; i < WorldCount(); ++i) worlds.push_back(World(i));
    WorldCompletion::CheckWorldsComplete(worlds);
}

void ViewWorldMap::UnlockNodes() {
    bool allComplete = true;
    int walked = 0;
    // Walks up from the first world while worlds are complete. An incomplete world ends the walk
    // uncounted; a complete one whose StartUnlocking returned false is counted and then ends it.
    while (walked < WorldCount()) {
        WorldContainer* world = World(walked);
        if (!world) {
            allComplete = false;
            break;
        }
        bool result = world->StartUnlocking();
        auto data = world->GetProgressData(nullptr);
        if (!data->WorldMaxedOut) allComplete = false;
        if (!data->WorldComplete) break;
        ++walked;
        if (!result) break;
    }
    _allWorldsComplete = allComplete && WorldCount() > 0;

    int reveal = 0;
    // The world after the highest complete one is revealed: with worlds 0 and 1 complete, reveal
    // is 2, and with none it stays 0. The last world is left out because nothing follows it.
    for (int i = WorldCount() - 2; i >= 0; --i) {
        WorldContainer* world = World(i);
        if (world && world->GetProgressData(nullptr)->WorldComplete) {
            reveal = i + 1;
            break;
        }
    }
    UnlockWorld(reveal);
    // UnlockWorld returns early when the index has no lock entry, which would leave -1 here.
    if (LatestUnlockedWorldIndex == -1) LatestUnlockedWorldIndex = 0;
    // Music is numbered from 1: two worlds walked play number 3, and six of six ask for 7, which
    // PlayMapMusic can replace with 6.
    PlayMapMusic(walked + 1);
    if (_allWorldsComplete)
        ShowMessage("Way to Go!", "All worlds are complete! Come back tomorrow to play again!", "OK",
                    _allCompleteSprite);
}

void ViewWorldMap::PlayMapMusic(int pWorldNumber) {
    ViewWorldMapMediator* mediator = GetMediator();
    if (!mediator) return;
    std::string name = ConstantsAudio::MapMusic(pWorldNumber);
    Core::Track* track = mediator->PlayMusic(name, BundleType::Audio);
    // There is no music of its own for a map with every world complete: the last world's plays.
    if (!track && pWorldNumber > 6) {
        name = ConstantsAudio::MapMusic(6);
        track = mediator->PlayMusic(name, BundleType::Audio);
    }
    // Kept for EnterStasis to stop; it may be null when neither name gave a track.
    _musicTrack = track;
    _musicName = name;
}

void ViewWorldMap::UnlockWorld(int pWorldIndex) {
    if (pWorldIndex < 0 || pWorldIndex >= static_cast<int>(_worldLocked.size())) return;
    // The first unlock adopts the index as already reached, so opening the map on earlier progress
    // neither scrolls nor animates the clouds.
    if (LatestUnlockedWorldIndex == -1) LatestUnlockedWorldIndex = pWorldIndex;
    _worldLocked[pWorldIndex] = false;
    // The limits must grow before ScrollToNode below, or ScrollTo would clamp its destination to
    // the old range and stop short of the new world.
    SetupPageScroll();
    for (int j = pWorldIndex; j >= 0; --j)
        if (WorldContainer* world = World(j)) world->SetLocked(false);

    float delay = 0, time = 0;
    // True only for a world beyond the latest one reached. The view then moves to its newest node,
    // or to the world itself when it has none, and its clouds wait for REVEAL_CLOUD_DELAY.
    if (LatestUnlockedWorldIndex < pWorldIndex) {
        WorldContainer* world = World(pWorldIndex);
        DestinationNode* newest = world ? world->GetNewestNode() : nullptr;
        if (newest) ScrollToNode(newest->gameObject(), true);
        else if (world) ScrollToNode(world->gameObject(), false);
        delay = REVEAL_CLOUD_DELAY;
        time = REVEAL_CLOUD_TIME;
    }
    for (int j = LatestUnlockedWorldIndex - 1; j >= 0; --j)
        if (j < static_cast<int>(_clouds.size()))
            if (CloudsController* clouds = _clouds[j].Get()) clouds->AnimateClouds(0, 0);
    // Going from world 1 to world 2, pair 0 is put aside at once by the loop above and pair 1
    // slides out with the delay. World 0 has no pair.
    int pair = pWorldIndex - 1;
    if (pair >= 0 && pair < static_cast<int>(_clouds.size()))
        if (CloudsController* clouds = _clouds[pair].Get()) clouds->AnimateClouds(delay, time);
    // Stored last, because the comparison and the cloud loop above need the previous value.
    LatestUnlockedWorldIndex = pWorldIndex;
}

void ViewWorldMap::HandlePreloadedImages() {
    std::vector<std::string> load, release;
    if (_gameData && _gameData->content) {
        // The actions number worlds from 1, the index from 0.
        int current = LatestUnlockedWorldIndex + 1;
        for (const QelContent& entry : *_gameData->content) {
            if (!entry.actions) continue;
            for (const QelAction& action : *entry.actions) {
                if (action.type != "game" || action.game_class != "sweepstake") continue;
                // Only sweepstake games are considered: the current world's images are to be
                // loaded, those of every other world let go.
                auto& list = action.world == current ? load : release;
                for (const std::string* image : {&action.qel_world_header_image_fixed, &action.qel_world_tile_image_fixed})
                    if (!image->empty()) list.push_back(*image);
            }
        }
    }
    // An image can be used by the current world and by another; this set keeps such a shared one
    // from being released.
    std::set<std::string> loading(load.begin(), load.end());
    if (CachedImageManager* images = CachedImageManager::Instance()) {
        for (const std::string& image : release)
            if (!loading.count(image)) images->ReleaseImage(image);
        for (const std::string& image : load) images->BeginAssetLoad(image);
    }
    // Comes after the releases, so images just let go can be among the assets it frees.
    Engine::UnusedAssets::ReleaseAll();
}

}  // namespace Obrin::QELWorld
