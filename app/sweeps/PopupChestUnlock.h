#pragma once
// The world's treasure chest: drops onto the screen, waits for a tap, opens, counts up the tokens
// and then the sweepstakes entries it awards with particles flying to their counters, credits the
// tokens as a game score, submits the entry, closes and returns to the world map. A chest whose
// crediting failed says so with the error dialog once its counters are done.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/api/ApiData.h"
#include "app/api/RequestCallbackDelegate.h"
#include "app/messages/GameMessages.h"
#include "app/popups/Popup.h"
#include "engine/core/Props.h"

namespace Engine {
class Animator;
class AudioSource;
class Button;
class Image;
class Text;
}  // namespace Engine

namespace Obrin::QELWorld {

class PopupChestUnlockToken;

class PopupChestUnlock : public Popup {
public:
    static constexpr const char* TWEEN_ID = "PopupChestUnlockTweenId";
    static constexpr const char* DROP_IN_SOUND_ID = "PopupChestUnlockTweenId.DropIn";
    // The first words of the error dialog of a chest whose tokens the service did not credit.
    static constexpr const char* NOT_CREDITED_TEXT = "Your chest's tokens could not be credited.";
    static constexpr int PARTICLE_CAP = 50;
    static constexpr float COUNT_SECONDS = 1.25f;
    static constexpr float PARTICLE_FLIGHT_SECONDS = 0.5f;
    // The flight path's random side offset, in world units, and canvas units per world unit
    // (a portrait camera ten units high over the 1920-unit canvas).
    static constexpr float PARTICLE_SIDE_OFFSET_X = 1.5f;
    static constexpr float PARTICLE_SIDE_OFFSET_Y = 0.5f;
    static constexpr float CANVAS_UNITS_PER_WORLD_UNIT = 192.0f;
    static constexpr float SLIDE_SECONDS = 0.35f;
    static constexpr float COUNTER_SLIDE_LAG = 0.175f;
    static constexpr float HIDE_SECONDS = 0.15f;
    static constexpr float NEXT_STEP_DELAY = 0.25f;
    static constexpr float FIRST_STEP_DELAY = 0.5f;
    static constexpr float DROP_IN_SOUND_DELAY = 0.45f;
    static constexpr float COUNTER_SOUND_LAG = 0.5f;
    static constexpr float STEP_PAUSE = 1.0f;
    static constexpr float CLOSE_SECONDS = 1.5f;
    static constexpr const char* ATTR_TREASURE_CHEST_OPEN = "TreasureChest_Open";
    static constexpr const char* DROP_IN_STATE = "DropIn";

    // A whole number with thousands separators ("12,345").
    static std::string CountText(double pValue);
    // The step text with each two-character "\n" turned into a line break.
    static std::string StepText(const std::string& pText);

    void ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) override;
    void EnterStasis() override;
    std::string QualifiedClassName() const override { return "Obrin.QELWorld.PopupChestUnlock"; }
    Engine::Button* PositiveControl() const override;

    void InitializeGame();
    void OnGameDataLoaded(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails);
    void EnableInteraction();
    void ShowStep(int pStep, float pDelay);
    void HideStep();
    // Spawns the step's particles after pSpawnDelay and counts its amount; the time at which the
    // particles are gone.
    float SpawnParticles(const std::optional<Engine::Props>& pTemplate, float pSpawnDelay);
    void RemoveParticles();
    void HideCounters();
    void OnChestOpenClicked();
    void OnScoreSubmitted(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails);
    void SubmitEntry();
    void HandleEntryResponse(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails);
    void CloseChest();

    int CurrentStep() const { return _currentStep; }
    int StepCount() const { return static_cast<int>(_steps.size()); }
    int AwardedTokens() const { return _awardedTokens; }
    int AwardedEntries() const { return _awardedEntries; }
    const std::vector<Engine::Weak<Engine::GameObject>>& Particles() const { return _particles; }
    Engine::GameObject* LoadedChest() const { return _loadedChest.Get(); }
    bool CreditFailed() const { return _creditFailed; }
    const std::optional<QelData>& GameData() const { return _gameData; }
    bool CounterSoundPlaying() const;

    // "steps": per step its "text" and optional "icon" (sprite), "iconClip" (a state of the info
    // icon's animator), "counter" (panel path), "particle" (node template) and "target" (path);
    // "chests": a chest node template per world index.
    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void OnDestroy() override;
    std::shared_ptr<PopupMediator> CreateMediator() override;

private:
    struct Step {
        std::string text;
        std::string icon;
        std::string iconClip;
        std::string counterPath;
        std::string targetPath;
        std::optional<Engine::Props> particle;
        Engine::Weak<Engine::GameObject> counter;
        Engine::Weak<Engine::GameObject> target;
    };

    void ResolveStepNodes();
    void Unbind();
    void DestroyChest();
    void FlyParticle(Engine::GameObject* pParticle, Engine::GameObject* pTarget);
    void CountInto(Engine::Text* pText, int pAmount, float pAt, float pDuration);
    void MarkCreditFailed(const ApiData& pData);
    void FinishClosing();
    float ScreenWidth() const;
    bool SignedIn() const;

    std::shared_ptr<PopupChestUnlockToken> _data;
    Engine::Weak<Engine::GameObject> _loadedChest;
    Engine::Weak<Engine::Animator> _chestAnim;
    int _awardedTokens = 0;
    int _awardedEntries = 0;
    std::optional<QelData> _gameData;
    Engine::Weak<Engine::AudioSource> _counterAudioSource;
    std::vector<Engine::Weak<Engine::GameObject>> _particles;
    float _infoBarAnchor = 0;
    int _currentStep = 0;
    bool _creditFailed = false;
    ApiData _creditFailure;
    bool _closing = false;

    std::vector<Step> _steps;
    std::vector<Engine::Props> _chestTemplates;
    bool _stepNodesResolved = false;

    Engine::Weak<Engine::GameObject> _chestContainer;
    Engine::Weak<Engine::GameObject> _particleContainer;
    Engine::Weak<Engine::Button> _continueButton;
    Engine::Weak<Engine::Text> _tokensText;
    Engine::Weak<Engine::Text> _entriesText;
    Engine::Weak<Engine::Image> _infoIcon;
    Engine::Weak<Engine::Animator> _infoIconAnimation;
    Engine::Weak<Engine::Text> _infoText;
    Engine::Weak<Engine::GameObject> _infoBar;
    int _continueListener = 0;
};

}  // namespace Obrin::QELWorld
