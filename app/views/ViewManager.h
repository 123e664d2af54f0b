#pragma once
// Owns the current full-screen view and replaces it through a transition: a list of steps
// performed one at a time, most of which end when a notification reports their work done.
#include <memory>
#include <string>
#include <vector>

#include "app/views/IView.h"
#include "app/views/View.h"
#include "app/frame/ViewToken.h"
#include "engine/core/GameObject.h"

namespace Obrin::QELWorld {

class InterstitialOverlay;
class ViewManagerMediator;

class ViewManager : public Engine::Component {
public:
    using TransitionStep = Obrin::QELWorld::TransitionStep;
    using LoadOption = ViewLoadOption;

    static constexpr const char* CLASS_COLOUR = "orange";

    static ViewName CurrentViewName() { return _currentViewName; }
    static bool CurrentlyTransitioning() { return _currentlyTransitioning; }
    // The manager of the running app (the last one woken), for the harness and the trace.
    static ViewManager* Active() { return _active.Get(); }

    void LoadView(std::shared_ptr<ViewToken> pToken);
    void HandleViewReady(std::shared_ptr<ViewToken> pToken);
    // Each report names the view's token; one that is not from the running transition (the
    // new view's, or for an animate-out the current view's) is logged and ignored.
    void HandleViewAnimateInComplete(std::shared_ptr<ViewToken> pToken);
    void HandleViewAnimateOutComplete(std::shared_ptr<ViewToken> pToken);
    void HandleInterstitialAnimateInComplete(std::shared_ptr<ViewToken> pToken);
    void HandleInterstitialAnimateOutComplete(std::shared_ptr<ViewToken> pToken);
    void HandleLoadAssetBundlesProgress() {}
    void HandleLoadAssetBundlesComplete();

    View* CurrentView() const { return _currentView.Get(); }
    const std::string& PathToTemplates() const { return _pathToTemplates; }

    bool Configure(const Engine::Props& pProps, std::string* pError) override;

    // For tests: clears the class-wide state between runs.
    static void ResetStatics();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void PerformStep(int pIndex);
    void NextStep() { PerformStep(_transitionStepIndex + 1); }
    void Finish();
    // Whether pToken is pExpected; otherwise logs the stray pReport and says no.
    bool IsRunningTransitions(const std::shared_ptr<ViewToken>& pToken, const std::shared_ptr<ViewToken>& pExpected,
                              const char* pReport) const;
    TransitionStep CurrentStep() const;
    bool StepIsCurrent(TransitionStep pStep) const;

    void AnimNewIn();
    void AnimCurrentOut();
    void AnimSimultaneously();
    void Attach(bool pInFront);
    void RemoveCurrent();
    void LoadBundles();
    void UnloadBundles();
    void UnloadUnusedAssets();
    void ShowInterstitial();
    void HideInterstitial();
    void Pause(float pSeconds);

    View* TakeFromPool(ViewName pName);
    std::vector<BundleType> NewViewBundles() const;
    void DebugLog(const std::string& pFormat, const char* pFunctionColour, const std::vector<std::string>& pArgs);

    std::string _pathToTemplates = "UI/Views/";
    std::string _interstitialTemplateName = "InterstitialOverlay";
    bool _debug = false;
    std::shared_ptr<ViewManagerMediator> _mediator;
    std::vector<Engine::Weak<View>> _viewsPool;
    Engine::Weak<View> _currentView;
    Engine::Weak<View> _newView;
    std::shared_ptr<ViewToken> _newViewToken;
    std::shared_ptr<ViewToken> _queuedToken;  // the newest request made during a transition
    int _transitionStepIndex = 0;
    Engine::Weak<InterstitialOverlay> _interstitialOverlay;
    bool _simultaneousCheckAnimInComplete = false;
    bool _simultaneousCheckAnimOutComplete = false;
    std::string _timerId;
    uint64_t _stepGeneration = 0;  // guards delayed step ends from older steps

    static inline ViewName _currentViewName = ViewName::NONE;
    static inline bool _currentlyTransitioning = false;
    static inline Engine::Weak<ViewManager> _active;
};

}  // namespace Obrin::QELWorld
