/*
 * Runs view changes as a sequence of steps read from a view token. LoadView stores the token and
 * starts step 0, and PerformStep dispatches one step at a time. NextStep is then called by the
 * step itself, by a delayed call, or by a Handle method when the mediator passes on a matching
 * report. When the list is used up, Finish makes the new view current, announces completion and
 * starts a queued request. _stepGeneration changes with each step, so late callbacks and nested
 * calls can tell that the transition has moved on.
 */
#include "app/views/ViewManager.h"

#include <chrono>
#include <ctime>

#include "app/assets/AssetManager.h"
#include "app/frame/RDebug.h"
#include "app/frame/Timing.h"
#include "app/views/InterstitialOverlay.h"
#include "app/views/ViewManagerMediator.h"
#include "engine/core/Props.h"
#include "engine/core/Settings.h"
#include "engine/core/UnusedAssets.h"
#include "engine/layout/Template.h"

namespace Obrin::QELWorld {
namespace {

std::string LocalTime() {
    std::time_t now = std::time(nullptr);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return text;
}

// The separator goes before each entry but the first: two entries give "A, B", and an empty list
// gives an empty string.
std::string JoinBundles(const std::vector<BundleType>& pBundles) {
    std::string out;
    for (size_t i = 0; i < pBundles.size(); ++i) out += (i ? ", " : "") + FrameworkEnums::Name(pBundles[i]);
    return out;
}

}  // namespace

// For the debug flag, the application setting takes precedence over the component's own property,
// which in turn falls back to the member's present value.
bool ViewManager::Configure(const Engine::Props& pProps, std::string*) {
    _pathToTemplates = pProps.String("pathToTemplates", _pathToTemplates);
    _interstitialTemplateName = pProps.String("interstitialTemplateName", _interstitialTemplateName);
    _debug = Engine::Settings::Instance().BoolOr("viewManager.debug", pProps.Bool("debug", _debug));
    return true;
}

void ViewManager::ResetStatics() {
    _currentViewName = ViewName::NONE;
    _currentlyTransitioning = false;
}

void ViewManager::Awake() {
    _viewsPool.clear();
    _transitionStepIndex = 0;
    _simultaneousCheckAnimInComplete = false;
    _simultaneousCheckAnimOutComplete = false;
    // The object's address makes the id distinct among living managers, so OnDestroy cancels only
    // this manager's delayed calls.
    _timerId = "ViewManager_" + std::to_string(reinterpret_cast<uintptr_t>(this));
    _active = Engine::Weak<ViewManager>(this);
    _mediator = Mediator::Create<ViewManagerMediator>(this);
}

void ViewManager::OnDestroy() {
    // Pending delayed calls capture this, so they must be cancelled before the object goes away.
    KillById(_timerId);
    if (_mediator) _mediator->RemoveFromFacade();
    _mediator.reset();
}

// Callers build the arguments even when _debug is off, so argument expressions must have no side
// effects.
void ViewManager::DebugLog(const std::string& pFormat, const char* pFunctionColour,
                           const std::vector<std::string>& pArgs) {
    if (_debug) RDebug::LogFormat(pFormat, CLASS_COLOUR, pFunctionColour, pArgs);
}

// Only one request can wait. If B and then C are requested while A is running, C overwrites B and
// follows A.
void ViewManager::LoadView(std::shared_ptr<ViewToken> pToken) {
    if (!pToken) {
        RDebug::LogError("View Token null", RDebug::GRAY, RDebug::GRAY);
        return;
    }
    if (_currentlyTransitioning && _newViewToken) {
        // Restarting a half-done transition would leave views half attached; the newest request
        // waits for the running one instead.
        _queuedToken = std::move(pToken);
        return;
    }
    DebugLog("({0})\n --- current view: '{1}' @ time {2}", RDebug::GREEN,
             {pToken->ToString(), FrameworkEnums::Name(_currentViewName), LocalTime()});
    _newViewToken = std::move(pToken);
    _currentlyTransitioning = true;
    PerformStep(0);
}

TransitionStep ViewManager::CurrentStep() const {
    return _newViewToken->TransitionSteps()[static_cast<size_t>(_transitionStepIndex)];
}

// Reports can arrive when no step is active, so the token and the index range are tested before
// the list is read. With three steps, index 3 matches nothing.
bool ViewManager::StepIsCurrent(TransitionStep pStep) const {
    if (!_newViewToken) return false;
    const auto& steps = _newViewToken->TransitionSteps();
    return _transitionStepIndex >= 0 && static_cast<size_t>(_transitionStepIndex) < steps.size() &&
           steps[static_cast<size_t>(_transitionStepIndex)] == pStep;
}

// A step may finish inside its own call, which nests the next PerformStep within this one. Step
// methods therefore do nothing after calling NextStep.
void ViewManager::PerformStep(int pIndex) {
    if (!_newViewToken) return;
    // Raised before the step is dispatched, so a callback that captured the previous value no
    // longer matches.
    ++_stepGeneration;
    _transitionStepIndex = pIndex;
    const auto& steps = _newViewToken->TransitionSteps();
    DebugLog("step index {0} out of {1} steps", RDebug::BLUE,
             {std::to_string(pIndex), std::to_string(steps.size())});
    // An index equal to the list size means that the last step is done; an empty list therefore
    // finishes at index 0.
    if (static_cast<size_t>(pIndex) >= steps.size()) {
        Finish();
        return;
    }
    // Copied by value, because the step may end the transition and release the token that supplied
    // the list.
    TransitionStep step = steps[static_cast<size_t>(pIndex)];
    DebugLog("({0})", RDebug::BLUE, {QELWorld::ToString(step)});
    switch (step) {
        case TransitionStep::AnimNewIn: AnimNewIn(); break;
        case TransitionStep::AnimCurrentOut: AnimCurrentOut(); break;
        case TransitionStep::AnimSimultaneously: AnimSimultaneously(); break;
        case TransitionStep::AttachNewInFront: Attach(true); break;
        case TransitionStep::AttachNewBehind: Attach(false); break;
        case TransitionStep::RemoveCurrent: RemoveCurrent(); break;
        case TransitionStep::LoadBundles: LoadBundles(); break;
        case TransitionStep::UnloadBundles: UnloadBundles(); break;
        case TransitionStep::UnloadUnusedAssets: UnloadUnusedAssets(); break;
        case TransitionStep::ShowInterstitial: ShowInterstitial(); break;
        case TransitionStep::HideInterstitial: HideInterstitial(); break;
        // This is a fixed tenth of a second, not a count of frames: at 60 frames per second it
        // spans about six.
        case TransitionStep::PauseAFrame: Pause(0.1f); break;
        case TransitionStep::Pause1Second: Pause(1.0f); break;
        case TransitionStep::Pause5Seconds: Pause(5.0f); break;
    }
}

void ViewManager::Finish() {
    DebugLog("NO MORE STEPS", RDebug::PINK_DARK, {});
    View* newView = _newView.Get();
    // Without a new view, for example after a failed instantiation, the current name becomes NONE
    // and the completion notice carries a null token.
    _currentViewName = newView ? newView->Name() : ViewName::NONE;
    _currentView = _newView;
    _newView.Reset();
    _newViewToken.reset();
    _transitionStepIndex = 0;
    if (_mediator) _mediator->NotifyViewTransitionComplete(newView ? newView->Token() : nullptr);
    _currentlyTransitioning = false;
    if (_queuedToken) {
        // Moved to a local first, so the queue is already empty when the next transition starts
        // and can take a fresh request.
        auto queued = std::move(_queuedToken);
        _queuedToken.reset();
        LoadView(std::move(queued));
    }
}

// The step ends when the view's report reaches HandleViewAnimateInComplete. With no view no report
// would ever come, so the step is skipped to keep the transition from stalling.
void ViewManager::AnimNewIn() {
    View* view = _newView.Get();
    if (!view) {
        RDebug::LogErrorFormat("The new view is null. Ensure to perform step {0} or {1} before this one.", CLASS_COLOUR,
                               nullptr, {"AttachNewInFront", "AttachNewBehind"});
        NextStep();
        return;
    }
    view->AnimateIn();
}

void ViewManager::AnimCurrentOut() {
    View* view = _currentView.Get();
    if (!view) {
        RDebug::LogErrorFormat("The current view is null. Review your transition steps.", CLASS_COLOUR, nullptr, {});
        NextStep();
        return;
    }
    view->AnimateOut();
}

// Both flags must be set before the step ends, in whichever order the two animations finish. They
// are cleared first because a view may report completion while AnimateIn or AnimateOut is still on
// the stack.
void ViewManager::AnimSimultaneously() {
    _simultaneousCheckAnimInComplete = false;
    _simultaneousCheckAnimOutComplete = false;
    uint64_t generation = _stepGeneration;
    if (View* view = _newView.Get()) {
        view->AnimateIn();
    } else {
        // A missing view counts as finished, so the other view's report alone can end the step.
        _simultaneousCheckAnimInComplete = true;
        RDebug::LogErrorFormat("The new view is null. Ensure to perform step {0} or {1} before this one.", CLASS_COLOUR,
                               nullptr, {"AttachNewInFront", "AttachNewBehind"});
    }
    if (generation != _stepGeneration) return;  // the animation completed within the call
    if (View* view = _currentView.Get()) {
        view->AnimateOut();
    } else {
        _simultaneousCheckAnimOutComplete = true;
        RDebug::LogErrorFormat("The current view is null. Review your transition steps.", CLASS_COLOUR, nullptr, {});
    }
    // If both views finished within their calls, the second report has already called NextStep.
    // Calling it again here would skip a step.
    if (generation != _stepGeneration) return;
    if (_simultaneousCheckAnimInComplete && _simultaneousCheckAnimOutComplete) NextStep();
}

// Walks from the back, so erasing an entry does not shift those still to be visited. Handles whose
// view is gone are dropped on the way, and a match leaves the pool before it is reused.
View* ViewManager::TakeFromPool(ViewName pName) {
    for (size_t i = _viewsPool.size(); i-- > 0;) {
        View* view = _viewsPool[i].Get();
        if (view && view->Name() == pName) {
            _viewsPool.erase(_viewsPool.begin() + static_cast<long>(i));
            return view;
        }
        if (!view) _viewsPool.erase(_viewsPool.begin() + static_cast<long>(i));
    }
    return nullptr;
}

// Puts the new view under this manager, from the pool if possible and otherwise from its template.
// On success the step stays open until the view reports ready; on failure it moves on at once.
void ViewManager::Attach(bool pInFront) {
    if (_newView) {
        RDebug::LogErrorFormat("New view already exists. Review your transition steps.", CLASS_COLOUR, nullptr, {});
        NextStep();
        return;
    }
    ViewName name = _newViewToken->GetViewName();
    DebugLog("({0})\n --- current view: '{1}' @ time {2}", nullptr,
             {FrameworkEnums::Name(name), FrameworkEnums::Name(_currentViewName), LocalTime()});
    View* view = TakeFromPool(name);
    if (!view) {
        // With the default prefix, an enum name of Splash would give "UI/Views/ViewSplash".
        std::string path = _pathToTemplates + "View" + FrameworkEnums::Name(name);
        std::string error;
        Engine::GameObject* object = Engine::Template::Instantiate(path, gameObject(), &error);
        view = object ? object->GetComponent<View>() : nullptr;
        if (!view) {
            // The template loaded but has no View component, so its object is destroyed rather
            // than left as a stray child.
            if (object) Engine::Destroy(object);
            RDebug::LogErrorFormat("could not instantiate view: {0} at path {1}", CLASS_COLOUR, nullptr,
                                   {FrameworkEnums::Name(name), path});
            if (!error.empty()) RDebug::LogError(error, CLASS_COLOUR);
            NextStep();
            return;
        }
    }
    _newView = Engine::Weak<View>(view);
    // Needed for pooled views as well: RemoveCurrent detached and deactivated them.
    view->SetParent(gameObject(), false);
    view->SetActive(true);
    if (pInFront)
        view->gameObject()->SetAsLastSibling();
    else
        view->gameObject()->SetAsFirstSibling();
    // Announce the view before it leaves stasis: a view may report ready from ExitStasis at once,
    // and that report moves the transition on, so "added" must already be out.
    std::shared_ptr<ViewToken> token = _newViewToken;
    if (_mediator) _mediator->NotifyViewAdded(token);
    // Listeners to the "added" notice may have destroyed the view or ended the transition, so both
    // are checked again before the view is started.
    if (View* added = _newView.Get(); added && token == _newViewToken) added->ExitStasis(token);
}

void ViewManager::RemoveCurrent() {
    View* view = _currentView.Get();
    if (!view) {
        RDebug::LogErrorFormat("The current view is null. Review your transition steps.", CLASS_COLOUR, nullptr, {});
        NextStep();
        return;
    }
    // The token must be read before EnterStasis clears it; the load option and the removal notice
    // below both depend on it. A view without a token is treated as not pooled and is destroyed.
    std::shared_ptr<ViewToken> token = view->Token();
    ViewLoadOption option = token ? token->LoadOption() : ViewLoadOption::LoadAndChange;
    view->EnterStasis();
    view->SetActive(false);
    view->SetParent(nullptr, false);
    if (option == ViewLoadOption::LoadAndChangeAndPool) {
        // The pool holds weak handles, so it does not keep the view alive by itself.
        _viewsPool.emplace_back(view);
    } else {
        view->DestroySelf();
    }
    if (_mediator) _mediator->NotifyViewRemoved(token);
    _currentView.Reset();
    NextStep();
}

// No mediator, no token or no bundle list all give an empty result. LoadBundles then has nothing
// to wait for, while UnloadBundles keeps only the persistent bundle.
std::vector<BundleType> ViewManager::NewViewBundles() const {
    if (!_mediator || !_newViewToken) return {};
    return _mediator->GetBundleListForView(_newViewToken->GetViewName()).value_or(std::vector<BundleType>{});
}

void ViewManager::LoadBundles() {
    AssetManager& assets = AssetManager::Instance();
    std::vector<BundleType> wanted = NewViewBundles();
    std::vector<BundleType> missing;
    // Collects in reverse: for wanted A, B, C with B already held, missing becomes C, A.
    for (size_t i = wanted.size(); i-- > 0;)
        if (!assets.ContainsAssetBundle(wanted[i])) missing.push_back(wanted[i]);
    DebugLog("Asset bundles for view '{0}': [{1}]", RDebug::YELLOW,
             {FrameworkEnums::Name(_newViewToken->GetViewName()), JoinBundles(wanted)});
    DebugLog("Persistent bundle: {0}", RDebug::YELLOW, {FrameworkEnums::Name(assets.PersistentBundle())});
    DebugLog("Asset bundles already in AssetManager: [{0}]", RDebug::YELLOW, {JoinBundles(assets.GetKeys())});
    if (missing.empty()) {
        NextStep();
        return;
    }
    // _mediator cannot be null here, because NewViewBundles returns an empty list without it. The
    // step ends in HandleLoadAssetBundlesComplete.
    _mediator->RequestLoadAssetBundles(missing);
}

// Drops each held bundle that is neither persistent nor wanted by the new view. With P, A and B
// held, P persistent and B wanted, only A goes.
void ViewManager::UnloadBundles() {
    AssetManager& assets = AssetManager::Instance();
    std::vector<BundleType> wanted = NewViewBundles();
    std::vector<BundleType> keys = assets.GetKeys();
    DebugLog("Asset bundles for view '{0}': [{1}]", RDebug::BLUE_LIGHT,
             {FrameworkEnums::Name(_newViewToken->GetViewName()), JoinBundles(wanted)});
    DebugLog("Persistent bundle: {0}", RDebug::BLUE_LIGHT, {FrameworkEnums::Name(assets.PersistentBundle())});
    DebugLog("Asset bundles already in AssetManager: [{0}]", RDebug::BLUE_LIGHT, {JoinBundles(keys)});
    // The loop runs over a local copy of the keys, so removing bundles from the manager does not
    // disturb it.
    for (size_t i = keys.size(); i-- > 0;) {
        BundleType key = keys[i];
        if (key == assets.PersistentBundle()) continue;
        if (std::find(wanted.begin(), wanted.end(), key) != wanted.end()) continue;
        DebugLog("Unload bundle: {0}", RDebug::BLUE_LIGHT, {FrameworkEnums::Name(key)});
        assets.UnloadAssetBundle(key);
        assets.RemoveAssetBundle(key);
    }
    NextStep();
}

void ViewManager::UnloadUnusedAssets() {
    uint64_t generation = _stepGeneration;
    Engine::UnusedAssets::ReleaseAll();
    // The release is reported back on a later frame, as the engine's own release would be.
    DelayedCall(
        0, true, _timerId,
        [this, generation] {
            if (generation == _stepGeneration) NextStep();
        },
        this);
}

void ViewManager::ShowInterstitial() {
    if (!_interstitialOverlay) {
        // The overlay becomes a sibling of this manager, not a child, so it can cover all the
        // views attached beneath it.
        Engine::GameObject* parent = gameObject()->parent();
        std::string path = _pathToTemplates + _interstitialTemplateName;
        std::string error;
        Engine::GameObject* object = Engine::Template::Instantiate(path, parent, &error);
        InterstitialOverlay* overlay = object ? object->GetComponent<InterstitialOverlay>() : nullptr;
        if (!overlay) {
            if (object) Engine::Destroy(object);
            RDebug::LogErrorFormat("could not instantiate view: {0} at path {1}", CLASS_COLOUR, nullptr,
                                   {_interstitialTemplateName, path + (error.empty() ? "" : " (" + error + ")")});
            NextStep();
            return;
        }
        object->SetAsLastSibling();
        _interstitialOverlay = Engine::Weak<InterstitialOverlay>(overlay);
    }
    // Repeated on each use, because the overlay is kept between transitions and other siblings may
    // have been placed after it.
    _interstitialOverlay->gameObject()->SetAsLastSibling();
    _interstitialOverlay->Show(true, _newViewToken, false);
}

// The overlay is hidden but not destroyed, so a later ShowInterstitial can reuse it. The step ends
// with the overlay's animate-out report.
void ViewManager::HideInterstitial() {
    if (!_interstitialOverlay) {
        RDebug::LogErrorFormat("Interstitial does not exist. Review your transition steps.", CLASS_COLOUR, nullptr, {});
        NextStep();
        return;
    }
    _interstitialOverlay->Show(false, _newViewToken, false);
}

void ViewManager::Pause(float pSeconds) {
    uint64_t generation = _stepGeneration;
    DelayedCall(
        pSeconds, true, _timerId,
        [this, generation] {
            if (generation == _stepGeneration) NextStep();
        },
        this);
}

// Compares pointers, not view names, so a report from an earlier load of the same view is
// rejected. A null token fails even when the expected one is null too.
bool ViewManager::IsRunningTransitions(const std::shared_ptr<ViewToken>& pToken,
                                       const std::shared_ptr<ViewToken>& pExpected, const char* pReport) const {
    if (pToken && pToken == pExpected) return true;
    std::string whose = pToken ? FrameworkEnums::Name(pToken->GetViewName()) : std::string("no view");
    std::string running = _newViewToken ? FrameworkEnums::Name(_newViewToken->GetViewName()) : std::string("none");
    RDebug::LogWarningFormat("Ignored a {0} report from {1}: it is not the running transition's (to {2}).",
                             CLASS_COLOUR, nullptr, {pReport, whose, running});
    return false;
}

void ViewManager::HandleViewReady(std::shared_ptr<ViewToken> pToken) {
    if (!_newViewToken) {
        RDebug::LogError("New View Token null", RDebug::GRAY, RDebug::GRAY);
        return;
    }
    if (!pToken) {
        RDebug::LogError("View Token null", RDebug::GRAY, RDebug::GRAY);
        return;
    }
    if (!IsRunningTransitions(pToken, _newViewToken, "ready")) return;
    // Ready ends only an attach step; at any other step the report has no effect.
    if (StepIsCurrent(TransitionStep::AttachNewInFront) || StepIsCurrent(TransitionStep::AttachNewBehind)) NextStep();
}

void ViewManager::HandleViewAnimateInComplete(std::shared_ptr<ViewToken> pToken) {
    if (!_newViewToken || !IsRunningTransitions(pToken, _newViewToken, "animate-in")) return;
    if (StepIsCurrent(TransitionStep::AnimSimultaneously)) {
        _simultaneousCheckAnimInComplete = true;
        // The incoming view finished last, so its report ends the step; otherwise the outgoing
        // view's report will.
        if (_simultaneousCheckAnimOutComplete) NextStep();
    } else if (StepIsCurrent(TransitionStep::AnimNewIn)) {
        NextStep();
    }
}

void ViewManager::HandleViewAnimateOutComplete(std::shared_ptr<ViewToken> pToken) {
    View* current = _currentView.Get();
    // The outgoing view still carries the token it was loaded with, not the running transition's,
    // so the report is matched against the current view.
    if (!_newViewToken || !IsRunningTransitions(pToken, current ? current->Token() : nullptr, "animate-out")) return;
    if (StepIsCurrent(TransitionStep::AnimSimultaneously)) {
        _simultaneousCheckAnimOutComplete = true;
        if (_simultaneousCheckAnimInComplete) NextStep();
    } else if (StepIsCurrent(TransitionStep::AnimCurrentOut)) {
        NextStep();
    }
}

// Show was given _newViewToken, so a report that brings another token back is logged and ignored.
void ViewManager::HandleInterstitialAnimateInComplete(std::shared_ptr<ViewToken> pToken) {
    if (_newViewToken && IsRunningTransitions(pToken, _newViewToken, "interstitial animate-in")) NextStep();
}

void ViewManager::HandleInterstitialAnimateOutComplete(std::shared_ptr<ViewToken> pToken) {
    if (_newViewToken && IsRunningTransitions(pToken, _newViewToken, "interstitial animate-out")) NextStep();
}

// This report carries no token, so the step is checked instead: a completion that arrives outside
// LoadBundles is ignored.
void ViewManager::HandleLoadAssetBundlesComplete() {
    if (_currentlyTransitioning && _newViewToken && !_newViewToken->TransitionSteps().empty() &&
        StepIsCurrent(TransitionStep::LoadBundles))
        NextStep();
}

}  // namespace Obrin::QELWorld
