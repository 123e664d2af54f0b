#pragma once
// The token toss view: one round at a destination. It sets up the world's background and hazard
// map, places the cauldron where the map allows, hands the token the cauldrons' shapes while the
// player aims, answers the token's landing checks, scores the ring the token came to rest in,
// shows the rings, and ends the game through its mediator once both the round's result and the
// service's start are in. Unrecognised players get the tutorial: the card, then up to three throws.
#include <memory>
#include <string>
#include <vector>

#include "app/game/ITokenRound.h"
#include "app/game/RoundHazardMap.h"
#include "app/game/TossRound.h"
#include "app/views/View.h"
#include "engine/core/Props.h"

namespace Engine {
class Button;
class Image;
}  // namespace Engine
namespace Obrin::Core {
struct Track;
}

namespace Obrin::QELWorld {

class Cauldron;
class PopupToken;
class PowerMeter;
class Token;
class ViewTokenTossMediator;
class WorldProgressData;

class ViewTokenToss : public View {
public:
    static constexpr float SPAWN_STAGGER = 0.15f;
    static constexpr float MUSIC_FADE_OUT = 0.45f;
    static constexpr const char* RESULT_DELAY_ID = "TokenTossResultDelay";
    static constexpr const char* ATTR_TOKEN_GAME = "CatchAll_TokenGameplay";

    void ExitStasis(std::shared_ptr<ViewToken> pToken) override;
    void EnterStasis() override;
    void AnimateOut() override;
    void OnAnimateInComplete() override;

    // Used by the mediator.
    bool GameInitialized = false;
    bool PointsScored = false;
    bool GameCompleteReady = false;
    // Goes on to the mediator once the round has its result and the game is started.
    void GameComplete();
    // A replay from the game-complete dialog.
    void LoadGame();

    // Handlers of the meter, the token and the tutorial card.
    void OnUpdateTokenPosition(float pPower, Engine::Vec2 pPosition);
    void OnTokenThrown();
    void OnResetCoinPos();
    void OnPointsEarned(int pRing, int pCauldron);
    void OnLandingCheck(Engine::Vec2 pPos, const std::function<void(TokenHazard)>& pCallback);
    void OnPlaySound(const std::string& pSound);
    void FtuxModalComplete(std::shared_ptr<PopupToken> pToken);

    void CreateCauldrons();
    void DestroyCauldrons();
    void ResetToken();
    // The end-of-round animation is done.
    void AnimationComplete();

    int WorldIndex() const { return _world; }
    int GameId() const { return _gameId; }
    bool IsFtux() const { return _round.Ftux(); }
    int EarnedTokens() const { return _round.EarnedTokens(); }
    int TutorialAttempts() const { return _round.Attempts(); }
    Cauldron* GetCauldron(int pIndex) const;
    int CauldronCount() const { return static_cast<int>(_cauldrons.size()); }
    QELWorld::Token* GetToken() const;
    PowerMeter* Meter() const;
    const RoundHazardMap& HazardMap() const { return _hazard; }
    void SetHazardMap(RoundHazardMap pMap) { _hazard = std::move(pMap); }
    const std::shared_ptr<WorldProgressData>& GameData() const { return _gameData; }
    ViewTokenTossMediator* GetMediator() const;

    std::string QualifiedClassName() const override { return "Obrin.QELWorld.ViewTokenToss"; }
    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void BuildInterface() override;
    void OnDestroy() override;
    std::shared_ptr<ViewMediator> CreateMediator() override;

private:
    void Subscribe();
    void Unsubscribe();
    void ShowThrowHint(bool pShow);
    void AllowThrowing();
    Engine::Vec2 Frame() const;
    // The play area's origin above the background's bottom edge: the hazard map frames the
    // background, the token and the cauldrons move in the play area.
    float GroundOffset() const;

    Engine::Weak<Engine::Image> _bg;
    std::vector<std::string> _worldBgs;
    std::vector<std::string> _worldMasks;
    Engine::Props _cauldronTemplate;  // the "cauldron" node: a Cauldron and its artwork
    Engine::Weak<PowerMeter> _meter;
    Engine::Weak<QELWorld::Token> _qelToken;
    Engine::Weak<Engine::Button> _exitButton;
    Engine::Weak<Engine::GameObject> _ringsContainer;
    Engine::Weak<Engine::GameObject> _cauldronContainer;
    Engine::Weak<Engine::GameObject> _gameElementsContainer;
    Engine::Weak<Engine::GameObject> _ftuxThrowInstructions;

    std::shared_ptr<WorldProgressData> _gameData;
    int _world = -1;
    int _gameId = -1;
    int _cauldronCount = 1;
    std::vector<Engine::Weak<Cauldron>> _cauldrons;
    TossRound _round;
    bool _gameComplete = false;
    bool _firstUpdatePull = true;
    Core::Track* _musicTrack = nullptr;
    RoundHazardMap _hazard;
    struct Listener {
        int exit = 0, position = 0, thrown = 0, reset = 0, points = 0, landing = 0, sound = 0;
    } _listeners;
};

}  // namespace Obrin::QELWorld
