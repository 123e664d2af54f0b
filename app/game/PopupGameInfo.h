#pragma once
// The dialog of one destination. Opened from the map it shows the destination's game and the
// world's progress dots and offers to play, or the sweepstakes once the game is cleared; opened
// after a game it shows the tokens earned and leads on to the sweepstakes, back to the map or, for
// a player without an account, to sign-up. It answers its opener with the view to go to next.
#include <memory>
#include <string>
#include <vector>

#include "app/frame/FrameworkEnums.h"
#include "app/ui/ButtonBindings.h"
#include "app/frame/PopupToken.h"
#include "app/popups/Popup.h"
#include "engine/core/Props.h"
#include "engine/routine/RoutineRunner.h"

namespace Engine {
class Button;
class Image;
class Routine;
class Text;
}  // namespace Engine

namespace Obrin::QELWorld {

class GameProgressDot;
class GameInfoTokenBody;
class PopupGameInfoMediator;
class WorldProgressData;

enum class PopupGameInfoMode { None = 0, NodeStart = 1, NodeComplete = 2, Sweepstakes = 3, Practice = 4, PracticeComplete = 5 };

class PopupGameInfo : public Popup {
public:
    static constexpr int MAX_LEVEL = 3;
    // TokensEarned before any game, and after a tutorial lost by its misses.
    static constexpr int NO_GAME_PLAYED = -1;
    static constexpr int TUTORIAL_FAILED = -2;
    static constexpr float IMAGE_RETRY_SECONDS = 1;
    static constexpr const char* SIGN_UP_ACCESS_PATH = "LocationSelect";
    // Where the registration popup was last opened from; read by the registration flow.
    static inline std::string LiteRegAccessPath;

    void ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) override;
    void EnterStasis() override;
    void RequestClose() override;
    std::string QualifiedClassName() const override { return "Obrin.QELWorld.PopupGameInfo"; }
    Engine::Button* CloseControl() const override;
    Engine::Button* PositiveControl() const override;

    void SetMode(PopupGameInfoMode pMode);
    void BuildProgressDots();
    void SetupLinkouts();
    void SetupGameCompleteMode();
    void CloseGameInfoModal(ViewName pFinalView, bool pLoadGame, bool pRefreshNodes);

    void OnCloseButtonSelected();
    void OnContinueToExit();
    void OnPlayButtonSelected();
    void OnPlayAgainButtonSelected();
    void OnEntryButtonSelected();
    void OnContinueSelected();
    void OnSignUpSelected();
    void OnPracticeSelected();
    void OnRulesButton();
    void OnFactsButton();

    PopupGameInfoMode Mode() const { return _mode; }
    bool RefreshOnClose() const { return _refreshOnClose; }
    const std::vector<Engine::Weak<GameProgressDot>>& Dots() const { return _dots; }
    const std::shared_ptr<WorldProgressData>& ProgressData() const { return _progressData; }
    bool ImageRoutineRunning() const;

    // "gameLogos": a sprite per world index; "gameDetailText": a text per world index;
    // "dotTemplate": the node a progress dot is built from.
    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    std::shared_ptr<PopupMediator> CreateMediator() override;
    void OnAnimateInComplete() override;

private:
    using Binding = ButtonBinding<PopupGameInfo>;

    PopupGameInfoMediator* GetGameInfoMediator() const;
    void BindButtons();
    void UnbindButtons();
    void ClearDots();
    void StopImageRoutine();
    Engine::Routine LoadAssets(std::string pHeader, std::string pTile);
    void TapSound();
    void Track(const std::string& pEvent, const std::string& pWorld);
    std::string WorldLabel() const;
    bool HasCurrentGame() const;
    void ChooseMode();

    Engine::Weak<Engine::Button> _rulesButton, _factsButton, _closeButton, _playNowButton, _playNowPracticeButton,
        _sweepEntryButton, _continueButton, _continueToMenuButton, _completeButton, _signUpButton, _practiceButton;
    Engine::Weak<Engine::GameObject> _progressContainer;
    Engine::Weak<Engine::Text> _tokenText, _detailText, _completeDetailText, _practiceHeaderText, _practiceDetailsText;
    Engine::Weak<Engine::Image> _headerImage, _tileImage, _gameLogo;
    Engine::Weak<Engine::GameObject> _nodeMode, _gameOverMode, _sweepstakeMode, _practiceMode, _practiceCompleteMode;
    std::vector<std::string> _gameLogos;
    std::vector<std::string> _gameDetailText;
    Engine::Props _dotTemplate;
    std::string _detailFormat;

    std::vector<Binding> _bindings;
    std::shared_ptr<WorldProgressData> _progressData;
    PopupToken::OnResponse _sweepsCallback;
    bool _incremented = false;
    PopupGameInfoMode _mode = PopupGameInfoMode::None;
    bool _refreshOnClose = false;
    std::vector<Engine::Weak<GameProgressDot>> _dots;
    Engine::RoutineHandle _imageRoutine;
    bool _shown = false;
    bool _closeWhenShown = false;
    bool _closeWhenShownRefresh = false;
    bool _closing = false;
};

}  // namespace Obrin::QELWorld
