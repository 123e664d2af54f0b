#pragma once
// The sweepstakes entry flow: a waiting stage, one interstitial advertisement per ad action of the
// sweepstakes with a "still processing" stage after each, and the final stage that announces the
// doubled entries; then the entry goes to the service and the popup closes. A member below full
// registration is handed to the full registration popup first. Opened from a destination's
// dialog, or from a promotion for a bonus sweepstakes (the bonus path).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/api/RequestCallbackDelegate.h"
#include "app/messages/GameMessages.h"
#include "app/popups/Popup.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineRunner.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

namespace Obrin::QELWorld {

class ApiData;
class PopupEntryFlowToken;

class PopupEntryFlow : public Popup {
public:
    static constexpr float AD_WAIT_TIME = 10.0f;
    static constexpr float STAGE_SECONDS = 1.75f;
    static constexpr float FINAL_STAGE_SECONDS = 5.0f;
    static constexpr float ICON_SCALE_SECONDS = 0.45f;
    static constexpr float ICON_B_DELAY = 0.15f;
    static constexpr const char* SWEEPS_KEY = "sweepsEntryPlayerPref_{0}_{1}";
    static constexpr const char* TWEEN_ID = "entryPopupId";
    static constexpr const char* INITIAL_HEADER = "PLEASE WAIT";
    static constexpr const char* INITIAL_SUB = "while we process your entries";
    static constexpr const char* FINAL_HEADER = "WAY TO GO!";
    static constexpr const char* FINAL_SUB = "2X Entries Complete!";
    static constexpr const char* HEADER_TEXTS[] = {"STILL PROCESSING...", "ALMOST THERE..."};
    static constexpr const char* FULL_REG_ACCESS_PATH = "SweepstakesEntry";
    // Attribution event names.
    static constexpr const char* ATTR_SWEEPS_ENTRY = "CatchAll_SweepsEntry";
    static constexpr const char* ATTR_THREE_SWEEPS_THREE_DAYS = "3_SweepsEntry_3_Days";
    static constexpr const char* ATTR_SWEEPS_ALL_LOCATIONS_COMPLETE = "Sweeps_AllLocations_Complete";
    static constexpr const char* ATTR_ALL_LOCATIONS_ALL_COMPLETE = "AllComplete_AllLocations";

    // The stored entry count's key for a sweepstakes and a member: pMemberKey is the hash of the
    // member's e-mail hash (Sha256Hex), so that the preference file holds no member identifier.
    static std::string SweepsKey(int pSweepId, const std::string& pMemberKey);

    void ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) override;
    void EnterStasis() override;
    void RequestClose() override;
    std::string QualifiedClassName() const override { return "Obrin.QELWorld.PopupEntryFlow"; }
    Engine::Button* CloseControl() const override;
    Engine::Button* PositiveControl() const override;

    void SetStage(int pStage);
    void RequestIntersitial();
    void EntryComplete();
    void SendAnalytics();
    void HandleEntryResponse(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails);
    void OnFullRegComplete(std::shared_ptr<PopupToken> pToken);

    int CurrentStage() const { return _currentStage; }
    int MaxStages() const { return _maxStages; }
    int SweepId() const { return _sweepId; }
    int WorldIndex() const { return _worldIndex; }
    const std::string& SweepName() const { return _sweepName; }
    bool AdWaitRunning() const;
    bool Submitted() const { return _submitted; }
    std::string HeaderText() const;
    std::string SubHeaderText() const;

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void OnDestroy() override;
    std::shared_ptr<PopupMediator> CreateMediator() override;

private:
    void ReadBody();
    void SubscribeAds();
    void UnsubscribeAds();
    void UnbindClose();
    void StopAdWait();
    // The stage after the current one, never past the final stage; nothing once it is shown.
    void NextStage();
    Engine::Routine AdNotDisplayingRoutine();
    void TrackAd(const std::string& pEvent, const std::string& pUnit, const std::string& pError = "");
    void TrackEvent(const std::string& pName, const std::map<std::string, std::string>& pParams);
    void TrackAttribution(const std::string& pName);
    void ShowTexts(const std::string& pHeader, const std::string& pSub);
    std::string WorldLabel() const;
    std::string CurrentAdUnit() const;

    std::shared_ptr<PopupEntryFlowToken> _body;
    int _currentStage = 0;
    int _maxStages = 1;
    std::vector<QelAction> _adsData;
    int _sweepId = 0;
    int _worldIndex = -1;
    std::string _sweepName;
    std::string _regLevel;
    Engine::RoutineHandle _adTimeoutRoutine;
    bool _submitted = false;

    Engine::Weak<Engine::Button> _closeButton;
    Engine::Weak<Engine::Text> _header;
    Engine::Weak<Engine::Text> _subHeader;
    Engine::Weak<Engine::GameObject> _entryIconA;
    Engine::Weak<Engine::GameObject> _entryIconB;
    Engine::Weak<Engine::GameObject> _spinner;
    int _closeListener = 0;
    std::vector<int> _adListeners;
};

}  // namespace Obrin::QELWorld
