#pragma once
// Tells the player that the app is out of date and offers the store page. A forced update can
// only be taken (or the app left); a recommended one can be put off.
#include <memory>
#include <string>

#include "app/popups/Popup.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

namespace Obrin::QELWorld {

class ForcedUpdateTokenBody;
class PopupForcedUpdateMediator;

class PopupForcedUpdate : public Popup {
public:
    // A recommended-update popup has been shown in this run (the map recommends once a run).
    static inline bool HAS_UPDATE_BEEN_RECOMMENDED = false;
    static constexpr const char* FORCE_UPDATE_TEXT =
        "Your app is out of date and needs to be updated to continue. Please go to the {0} to update.";
    static constexpr const char* REC_UPDATE_TEXT =
        "Your app is out of date and should be be updated to continue. Please go to the {0} to update.";
    // The setting that marks a development build, where a forced update's second button only
    // closes the popup instead of quitting.
    static constexpr const char* DEVELOPMENT_BUILD_SETTING = "app.developmentBuild";

    void ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) override;
    std::string QualifiedClassName() const override { return "Obrin.QELWorld.PopupForcedUpdate"; }
    Engine::Button* CloseControl() const override;
    Engine::Button* PositiveControl() const override;

    void OnUpdateSelected();
    void DismissPopupPressed();
    // Whether the popup shows a compulsory update (known once it is out of stasis).
    bool IsForced() const { return _forced; }

    // "notNowLabel" and "quitLabel": the second button's label for a recommended update and
    // for a forced one that quits.
    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

    void EnterStasis() override;

protected:
    std::shared_ptr<PopupMediator> CreateMediator() override;

    Engine::Weak<Engine::Text> _textBody;
    Engine::Weak<Engine::Button> _updateButton;
    Engine::Weak<Engine::Button> _notNowButton;
    Engine::Weak<Engine::Text> _notNowButtonLabel;

private:
    std::shared_ptr<ForcedUpdateTokenBody> Body() const;
    PopupForcedUpdateMediator* GetForcedUpdateMediator() const;
    void DetachHandlers();
    static bool IsDevelopmentBuild();

    bool _forced = false;
    std::string _notNowLabel = "NOT NOW";
    std::string _quitLabel = "QUIT";
    int _updateListener = 0;
    int _notNowListener = 0;
};

}  // namespace Obrin::QELWorld
