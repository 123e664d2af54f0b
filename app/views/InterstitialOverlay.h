/*
 * Declares a full-screen cover component and the mediator that reports for it. ViewManager calls
 * Show with the running transition's token, then stays on that step until an animate-in or
 * animate-out report brings the same token back.
 */
#pragma once
// The full-screen cover shown while the view manager swaps views.
#include <memory>

#include "app/frame/Mediator.h"
#include "app/frame/ViewToken.h"
#include "engine/core/GameObject.h"

namespace Obrin::QELWorld {

class InterstitialOverlay;

class InterstitialOverlayMediator : public Mediator {
public:
    explicit InterstitialOverlayMediator(InterstitialOverlay* pOverlay);
    // ViewManager compares token pointers, so an equal but separate token would not be accepted.
    void NotifyAnimateInComplete(std::shared_ptr<ViewToken> pToken);
    void NotifyAnimateOutComplete(std::shared_ptr<ViewToken> pToken);
};

class InterstitialOverlay : public Engine::Component {
public:
    static constexpr const char* TWEEN_ID = "interstitialOverlayId";

    void Show(bool pShow, std::shared_ptr<ViewToken> pToken, bool pTween);

    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    virtual void Initialize();
    virtual void CreateMediator();
    virtual void BuildInterface();
    virtual void AnimateIn();
    virtual void AnimateOut();
    virtual void OnAnimateInComplete();
    virtual void OnAnimateOutComplete();

    // Weak handles do not keep these objects alive, so either can become empty and needs testing
    // before use.
    Engine::Weak<Engine::GameObject> _clickBlocker;
    Engine::Weak<Engine::GameObject> _image;
    bool _debug = false;
    std::shared_ptr<InterstitialOverlayMediator> _mediator;
    std::shared_ptr<ViewToken> _viewToken;
};

}  // namespace Obrin::QELWorld
