/*
 * Declares a start-up view and the mediator that receives notifications for it. The two conditions
 * of start-up are kept apart: the view holds whether its minimum time has elapsed, the mediator
 * whether application initialisation is complete. Each class shows its own flag through a
 * read-only getter, and the mediator reaches the view's flag through Splash().
 */
#pragma once
// The first view: on screen while start-up runs; leads on to the next view after a minimum time.
#include "app/views/View.h"
#include "app/views/ViewMediator.h"

namespace Obrin::QELWorld {

// Named ahead of its definition because the mediator below takes and returns pointers to it, for
// which an incomplete type is enough.
class ViewSplash;

class ViewSplashMediator : public ViewMediator {
public:
    ViewSplashMediator(std::string pName, ViewSplash* pView);

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(Mvc::Notification& pNotification) override;
    void NotifyViewAnimateInComplete() override;

    void TryChangeToNextView();
    virtual void ChangeToNextView();
    void RequestForcedUpdate();
    static std::string GetCopy(const std::string& pKey);

    bool AppInitComplete() const { return _appInitComplete; }

protected:
    virtual void HandleInitializeApplicationComplete();
    void HandleLoginResponse(bool pSuccess, bool pHasFailureDetails);
    void HandleAutoLoginResponse();
    void SignInFinished();

private:
    ViewSplash* Splash() const;
    // Starts false and is private: code outside this class can read it through AppInitComplete()
    // but not write it directly.
    bool _appInitComplete = false;
};

class ViewSplash : public View {
public:
    static constexpr const char* TWEEN_ID = "viewSplashId";

    bool MinDelayElapsed() const { return _minDelayElapsed; }
    float MinDelay() const { return _minDelay; }

    void ExitStasis(std::shared_ptr<ViewToken> pToken) override;
    void AnimateOut() override;
    void OnAnimateInComplete() override;
    void OnMinTimeElapsed();
    void ShowProgress(float pProgress);

    std::string QualifiedClassName() const override { return "Obrin.QELWorld.ViewSplash"; }
    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Initialize() override;
    void OnDestroy() override;
    std::shared_ptr<ViewMediator> CreateMediator() override;

private:
    float _minDelay = 2;
    bool _minDelayElapsed = false;
    Engine::Weak<Engine::GameObject> _background;
    Engine::Weak<Engine::GameObject> _logo;
    Engine::Weak<Engine::GameObject> _appleDisclaimer;
};

}  // namespace Obrin::QELWorld
