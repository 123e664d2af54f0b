#pragma once
// Base of every popup: leaves stasis with its token and blackout and makes its mediator, turns
// its input on once it has animated in, answers its requester through the token's callback,
// asks the manager to close it, and reports the end of its animate-out.
#include <memory>
#include <string>

#include "app/popups/IPopup.h"
#include "engine/core/GameObject.h"

namespace Engine {
class Button;
class CanvasGroup;
}  // namespace Engine

namespace Obrin::QELWorld {

class PopupBlackout;
class PopupMediator;
class PopupToken;

class Popup : public Engine::Component, public IPopup {
public:
    std::weak_ptr<void> LifeToken() const override { return Engine::Component::LifeToken(); }

    std::shared_ptr<PopupToken> Token() const override { return _token; }
    IPopupBlackout* Blackout() const override;
    PopupName Name() const override { return _name; }
    void SetParent(Engine::GameObject* pParent, bool pKeepWorldPosition) override;
    void SetActive(bool pActive) override;
    void PrepForPreload() override;
    void PostPreload() override;
    void DestroySelf() override;

    void ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) override;
    void EnterStasis() override;
    void AnimateIn() override;
    void AnimateOut() override;
    virtual void SendResponse();
    virtual void RequestClose();

    // The class name as the rest of the app names it ("Obrin.QELWorld.PopupModal").
    virtual std::string QualifiedClassName() const { return "Obrin.QELWorld.Popup"; }
    // The controls that the desktop's Escape (close or cancel) and Enter keys press; none by
    // default. The manager presses one only while it is active.
    virtual Engine::Button* CloseControl() const { return nullptr; }
    virtual Engine::Button* PositiveControl() const { return nullptr; }

    bool InteractionsEnabled() const;
    PopupMediator* GetMediator() const { return _mediator.get(); }
    Engine::Button* ButtonOutside() const { return _buttonOutside.Get(); }

protected:
    void Awake() override;
    void Start() override {}
    void OnDestroy() override;

    virtual void Initialize();
    virtual void BuildInterface() {}
    virtual void CreateButtonOutside();
    virtual void RemoveButtonOutside();
    virtual void SetInteractionsEnabled(bool pEnabled);
    virtual std::shared_ptr<PopupMediator> CreateMediator();
    std::string CreateMediatorName() const;
    virtual void OnClickedButtonOutside();
    virtual void OnAnimateInComplete();
    virtual void OnAnimateOutComplete();

    std::shared_ptr<PopupMediator> _mediator;
    Engine::Weak<Engine::Button> _buttonOutside;
    Engine::Weak<Engine::CanvasGroup> _canvasGroup;

private:
    void RemoveMediator();

    PopupName _name = PopupName::NONE;
    std::shared_ptr<PopupToken> _token;
    Engine::Weak<PopupBlackout> _blackout;
    int _buttonOutsideListener = 0;
};

}  // namespace Obrin::QELWorld
