#pragma once
// Base of every full-screen view: leaves stasis with a token and a mediator, reports ready once,
// reports the end of its animations, and becomes interactive when its transition is complete.
#include <memory>
#include <string>

#include "app/views/IView.h"
#include "app/frame/ViewToken.h"
#include "engine/core/GameObject.h"

namespace Obrin::QELWorld {

class ViewMediator;

class View : public Engine::Component, public IView {
public:
    std::shared_ptr<ViewToken> Token() const override { return _token; }
    ViewName Name() const override { return _name; }
    void DestroySelf() override;
    void SetActive(bool pActive) override;
    void SetParent(Engine::GameObject* pParent, bool pKeepWorldPosition) override;

    void ExitStasis(std::shared_ptr<ViewToken> pToken) override;
    void EnterStasis() override;
    void AnimateIn() override;
    void AnimateOut() override;
    void HandleViewTransitionComplete() override;

    virtual void NotifyViewReady();
    virtual void OnAnimateInComplete();
    virtual void OnAnimateOutComplete();

    // Set by the mediator the first time the view reports ready; cleared when a pooled view
    // enters stasis, so that it can report ready again when it is reused.
    bool Ready = false;

    // The class name as the rest of the app names it ("Obrin.QELWorld.ViewSplash").
    virtual std::string QualifiedClassName() const { return "Obrin.QELWorld.View"; }

protected:
    void Awake() override;
    void OnDestroy() override;
    virtual void Initialize() {}
    virtual void BuildInterface() {}
    virtual std::shared_ptr<ViewMediator> CreateMediator();
    std::string CreateMediatorName() const;
    void SetInteractionsEnabled(bool pEnabled);

    std::shared_ptr<ViewMediator> _mediator;
    std::shared_ptr<ViewToken> _token;
    ViewName _name = ViewName::NONE;

private:
    void RemoveMediator();
};

}  // namespace Obrin::QELWorld
