#pragma once
// The world map, the app's hub: a tall page of worlds stacked from the bottom up. It builds the
// destinations, places the worlds and limits the scrolling to those revealed, applies the game
// data its mediator loads, runs the unlock walks, clears the clouds of a newly revealed world,
// answers taps on destinations, shows the first-visit overlay to unrecognised players, preloads
// the current world's sweepstakes images, and reloads itself when the day changes (midnight of
// UTC minus 5 hours).
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/messages/GameMessages.h"
#include "app/views/View.h"
#include "app/world/WorldCompletion.h"
#include "mvc/Body.h"

namespace Engine {
class CanvasGroup;
}
namespace Obrin::Core {
struct Track;
}

namespace Obrin::QELWorld {

class CloudsController;
class DestinationNode;
class PageScroll;
class PopupToken;
class UserAttributes;
class ViewWorldMapMediator;
class WorldContainer;

class ViewWorldMap : public View {
public:
    // Run-wide state, shared by every map view.
    static inline int LatestUnlockedWorldIndex = -1;
    static inline bool FtuxOverlaySeen = false;
    static constexpr const char* SEEN_FTUX_KEY = "HasSeenFtuxKey";
    static constexpr const char* FTUX_TWEEN_ID = "FtuxTweenId";
    static constexpr const char* HIW_SEEN = "HowItWorksFirstTimeSeen";
    static constexpr int DAY_OFFSET_MINUTES = -5 * 60;
    static constexpr float FTUX_FADE_IN = 0.45f;
    static constexpr float FTUX_FADE_OUT = 0.25f;
    static constexpr float MUSIC_FADE_OUT = 0.45f;
    static constexpr float REVEAL_CLOUD_DELAY = 0.35f;
    static constexpr float REVEAL_CLOUD_TIME = 0.5f;
    // Attribution event names.
    static constexpr const char* ATTR_HUB_LOAD = "Hub_Load";
    static constexpr const char* ATTR_MINI_REG_PLUS_USER_LOAD = "MiniRegPlus_User_Load";
    static constexpr const char* ATTR_FULL_REG_USER_LOAD = "FullReg_User_Load";
    static constexpr const char* ATTR_UNRECOGNIZED_USER_LOAD = "Unrecognized_User_Load";

    // The completion registry (kept by WorldCompletion).
    static bool WorldComplete(int pIndex) { return WorldCompletion::WorldComplete(pIndex); }
    static bool WorldSweepsComplete(int pIndex) { return WorldCompletion::WorldSweepsComplete(pIndex); }
    static bool WorldsCompleteExclude(int pIndex) { return WorldCompletion::WorldsCompleteExclude(pIndex); }
    static bool WorldSweepsCompleteExclude(int pIndex) { return WorldCompletion::WorldSweepsCompleteExclude(pIndex); }
    static void SetWorldComplete(int pIndex, bool pComplete) { WorldCompletion::SetWorldComplete(pIndex, pComplete); }
    static void SetWorldSweepsComplete(int pIndex, bool pComplete) {
        WorldCompletion::SetWorldSweepsComplete(pIndex, pComplete);
    }
    static void CheckWorldComplete(const WorldProgressData& pData, int pWorld) {
        WorldCompletion::CheckWorldComplete(pData, pWorld);
    }
    void CheckWorldsComplete();

    void ExitStasis(std::shared_ptr<ViewToken> pToken) override;
    void EnterStasis() override;
    void AnimateOut() override;

    // Called by the mediator after a successful game-data load.
    void InitializeWithGameData(const GameLoadResponse& pData);
    void GoToNewestNode();
    void ClearPageScroll();
    // Sends "LeanPlumAttributes" with the gathered attributes, when there are any.
    void SendLoginAnalytics(const std::string& pSegmentation);
    // None without member details. Attributes that come from the game data are left out
    // until some has been applied.
    std::shared_ptr<UserAttributes> GatherUserAnalyticData(const std::string& pSegments) const;

    void OnWorldNodeSelected(DestinationNode* pNode);
    void OnNodeUnlocked(DestinationNode* pNode);
    void OnGamePopupResponse(std::shared_ptr<PopupToken> pToken);
    void OnFtuxClick(DestinationNode* pNode);
    void HideFtuxOverlay(std::function<void()> pOnComplete);
    void CheckTokenBalance();

    // The scroll limits from the revealed worlds.
    void SetupPageScroll();
    void SetupWorldPositions();
    // (screen width / screen height) x 1.5: how the per-world offsets scale with the screen.
    static float AspectFactor();

    bool ShowingFtux() const { return _showingFTUX; }
    bool AllWorldsComplete() const { return _allWorldsComplete; }
    const std::vector<bool>& WorldLocked() const { return _worldLocked; }
    WorldContainer* World(int pIndex) const;
    int WorldCount() const { return static_cast<int>(_worlds.size()); }
    PageScroll* Scroll() const;
    const std::string& MusicName() const { return _musicName; }
    ViewWorldMapMediator* GetMediator() const;

    std::string QualifiedClassName() const override { return "Obrin.QELWorld.ViewWorldMap"; }
    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Initialize() override;
    void BuildInterface() override;
    void Update() override;
    void OnDestroy() override;
    std::shared_ptr<ViewMediator> CreateMediator() override;

private:
    // "Equal within the float epsilon", as positions and alphas are compared.
    static constexpr float FLOAT_EPSILON = std::numeric_limits<float>::epsilon();
    static void Send(const char* pName, Mvc::Body pBody = {});
    void UnlockNodes();
    void UnlockWorld(int pWorldIndex);
    void PlayMapMusic(int pWorldNumber);
    void ShowMessage(const std::string& pTitle, const std::string& pText, const std::string& pButton,
                     const std::string& pIcon);
    void HandlePreloadedImages();
    void Subscribe();
    void Unsubscribe();
    // The node's vertical place in the content's frame, for scrolling it into view.
    float ScrollTargetOf(Engine::GameObject* pNode, bool pConvert) const;
    void ScrollToNode(Engine::GameObject* pNode, bool pConvert);
    static int64_t Today();

    Engine::Weak<PageScroll> _scroll;
    Engine::Weak<Engine::GameObject> _scrollContent;
    std::vector<Engine::Weak<WorldContainer>> _worlds;
    std::vector<Engine::Weak<Engine::GameObject>> _worldTransforms;
    std::vector<Engine::Weak<CloudsController>> _clouds;
    Engine::Weak<Engine::CanvasGroup> _ftuxOverlay;
    std::vector<float> _scrollPositionOffsets;
    std::string _lockedNodeSprite;
    std::string _treasureSprite;
    std::string _allCompleteSprite;

    std::vector<bool> _worldLocked;
    bool _doOnce = false;
    int64_t _prevFrameDay = 0;
    bool _prevFrameTimeSet = false;
    Core::Track* _musicTrack = nullptr;
    std::string _musicName;
    std::optional<GameData> _gameData;
    std::optional<Rewards> _rewards;
    bool _allWorldsComplete = false;
    bool _showingFTUX = false;
    int _focusListener = 0;                       // the app-focus subscription while the map is open
    int _webViewListener = 0;                     // the web view's closed event while the map is open
    std::vector<std::pair<int, int>> _listeners;  // per world: selected, unlocked
};

}  // namespace Obrin::QELWorld
