#pragma once
// One granted promotion item: a token reward (with a balance refresh, so that the header shows
// the credit), a sweepstakes-entries reward, or a bonus sweepstakes offer whose entry button
// starts the entry flow on its bonus path. Opened by the promotions manager with the item as its
// request body and no response callback.
#include <memory>
#include <string>
#include <vector>

#include "app/api/RequestCallbackDelegate.h"
#include "app/ui/ButtonBindings.h"
#include "app/popups/Popup.h"
#include "app/promo/PromoData.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineRunner.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine

namespace Obrin::QELWorld {

class PopupPromo : public Popup {
public:
    static constexpr float IMAGE_RETRY_SECONDS = 1;

    void ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) override;
    void EnterStasis() override;
    void RequestClose() override;
    std::string QualifiedClassName() const override { return "Obrin.QELWorld.PopupPromo"; }
    Engine::Button* CloseControl() const override;
    Engine::Button* PositiveControl() const override;

    void SetMode(PromoMode pMode);
    void LoadTokenBalance();
    void SetupLinkouts();
    // Sends the balance to the header; also after the popup has closed.
    static void OnTokenBalanceResponse(const ApiData& pData, bool pSuccess,
                                       const FailureDetailsPtr& pFailureDetails);

    void OnContinueSelected();
    void OnCloseButtonSelected();
    void OnEntryButtonSelected();
    void OnRulesButton();
    void OnFactsButton();

    PromoMode Mode() const { return _mode; }
    const std::shared_ptr<PromoData>& Data() const { return _data; }
    bool ImageLoaderRunning() const;

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    std::shared_ptr<PopupMediator> CreateMediator() override;

private:
    using Binding = ButtonBinding<PopupPromo>;

    void BindButtons();
    void UnbindButtons();
    void StopImageLoader();
    Engine::Routine LoadAssets(std::string pTileImage);
    void TapSound();

    std::shared_ptr<PromoData> _data;
    PromoMode _mode = PromoMode::None;
    Engine::RoutineHandle _imageLoader;
    std::vector<Binding> _bindings;

    Engine::Weak<Engine::GameObject> _rewardMode, _pathMode;
    Engine::Weak<Engine::Text> _rewardHeader, _rewardText, _tokenText, _buttonText;
    Engine::Weak<Engine::Image> _tokenImage, _tileImage;
    Engine::Weak<Engine::Button> _continueButton, _sweepEntryButton, _rulesButton, _factsButton, _closeButton;
};

}  // namespace Obrin::QELWorld
