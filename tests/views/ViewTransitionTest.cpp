// View transitions in the running app: the real scaffold, view manager and templates, booted in
// this process on the simulated clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/FrameworkEnums.h"
#include "app/frame/Notifications.h"
#include "app/launch/AppRuntime.h"
#include "app/views/ViewManager.h"
#include "app/frame/ViewToken.h"
#include "engine/core/Time.h"
#include "engine/app/AppLoop.h"
#include "mvc/Facade.h"
#include "mvc/Mediator.h"
#include "tests/support/AppProcess.h"
#include "tests/support/HeadlessOptions.h"

using namespace Obrin::QELWorld;
using N = Obrin::QELWorld::Notifications;

namespace {

// Records what the view manager announces, with the transition flag as the listener sees it.
class Recorder : public Mvc::Mediator {
public:
    Recorder() : Mvc::Mediator("TestRecorder") {}
    // The load request is recorded next to the view manager's reports, so the event list is never
    // empty once Load has been called.
    std::vector<std::string> ListNotificationInterests() const override {
        return {N::VIEW_MANAGER_LOAD_VIEW, N::VIEW_MANAGER_VIEW_ADDED, N::VIEW_MANAGER_VIEW_REMOVED,
                N::VIEW_MANAGER_VIEW_TRANSITION_COMPLETE, N::INTERSTITIAL_ANIMATE_IN_COMPLETE};
    }
    void HandleNotification(Mvc::Notification& pNotification) override {
        events.push_back(pNotification.GetName());
        // The flag has to be sampled inside the handler, because a test that waits for Settle only
        // gets control back once the flag is false again. Each completion adds one time, so the
        // size of completeTimes also counts the finished transitions.
        if (pNotification.GetName() == N::VIEW_MANAGER_VIEW_TRANSITION_COMPLETE) {
            transitioningAtComplete.push_back(ViewManager::CurrentlyTransitioning());
            completeTimes.push_back(Engine::Time::realtimeSinceStartup());
        }
    }
    std::vector<std::string> events;
    std::vector<bool> transitioningAtComplete;
    std::vector<double> completeTimes;
};

// Every test boots an app of its own and starts with a settled Home view and an empty recorder.
class ViewTransitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        _state = QelTest::MakeTempFolder("qel_views");
        AppOptions options = QelTest::HeadlessOptions(_state);
        options.sets = {"splash.minDelay=0", "scaffold.viewAfterSplash=Home"};
        options.traceFile = _state + "/trace.jsonl";
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so
        // TearDown must not rely on _recorder, which is null at that point.
        ASSERT_TRUE(_app.Boot(options, &error)) << error;
        // Both conditions are needed: the name alone could already read Home while the transition
        // that brought it in is still running.
        ASSERT_TRUE(_app.RunUntil(
            [] { return ViewManager::CurrentViewName() == ViewName::Home && !ViewManager::CurrentlyTransitioning(); },
            20));
        // Registering only after the app has settled keeps the startup transition out of the
        // lists. The tests that expect exactly one or two completions depend on this.
        _recorder = std::make_shared<Recorder>();
        Mvc::Facade::Instance().RegisterMediator(_recorder);
    }
    void TearDown() override {
        // The app goes down before its folder is deleted, since the state and the trace file lie
        // in there. After a failure the folder stays, so the trace can be read.
        _app.Shutdown();
        if (!HasFailure()) std::filesystem::remove_all(_state);
    }
    // The request takes the notification route, as a request from inside the app would, and each
    // call makes a new ViewToken.
    static void Load(ViewName pView, const ViewToken::Steps& pSteps) {
        Mvc::Facade::Instance().SendNotification(N::VIEW_MANAGER_LOAD_VIEW,
                                                 Mvc::Body(std::make_shared<ViewToken>(pView, pSteps)));
    }
    // The condition also holds when no transition ever began, so a true result proves little
    // alone. The tests check the recorded events, the completions or the view instance as well.
    bool Settle(double pSeconds = 10) {
        return _app.RunUntil([] { return !ViewManager::CurrentlyTransitioning(); }, pSeconds);
    }

    AppRuntime _app;
    std::string _state;
    std::shared_ptr<Recorder> _recorder;
};

TEST_F(ViewTransitionTest, EveryPresetReplacesTheViewAndEndsSettled) {
    const ViewToken::Steps* presets[] = {
        &ViewToken::TRANSITION_SIMPLE_INTERSTITIAL,          &ViewToken::TRANSITION_ANIM_SEQUENTIAL_PRE_BUNDLES,
        &ViewToken::TRANSITION_ANIM_SEQUENTIAL_MID_BUNDLES,  &ViewToken::TRANSITION_ANIM_NEW_IN_FRONT,
        &ViewToken::TRANSITION_ANIM_OLD_OUT_REVEAL,          &ViewToken::TRANSITION_ANIM_SIMULTANEOUSLY_NEW_BEHIND,
        &ViewToken::TRANSITION_ANIM_SIMULTANEOUSLY_NEW_IN_FRONT,
    };
    for (size_t i = 0; i < std::size(presets); ++i) {
        // Only the events are cleared for each preset, so that the last one belongs to this round.
        // The sampled flags keep piling up for the check after the loop.
        _recorder->events.clear();
        // Home replaces Home here, so the view name cannot show that anything happened. The
        // instance pointer can.
        View* before = ViewManager::Active()->CurrentView();
        Load(ViewName::Home, *presets[i]);
        ASSERT_TRUE(Settle()) << "preset " << i;
        EXPECT_EQ(ViewManager::CurrentViewName(), ViewName::Home);
        EXPECT_NE(ViewManager::Active()->CurrentView(), before) << "a new instance replaces the old, preset " << i;
        // Guards the call to back() below, which is undefined on an empty vector.
        ASSERT_FALSE(_recorder->events.empty());
        EXPECT_EQ(_recorder->events.back(), N::VIEW_MANAGER_VIEW_TRANSITION_COMPLETE) << "preset " << i;
    }
    for (bool flag : _recorder->transitioningAtComplete) EXPECT_TRUE(flag) << "listeners still see the transition";
}

TEST_F(ViewTransitionTest, EmptyStepsRunTheSimpleInterstitial) {
    Load(ViewName::Home, {});
    ASSERT_TRUE(Settle());
    // The request named no steps, so an interstitial report can only come from the default the
    // view manager chose.
    EXPECT_NE(std::find(_recorder->events.begin(), _recorder->events.end(), N::INTERSTITIAL_ANIMATE_IN_COMPLETE),
              _recorder->events.end());
}

TEST_F(ViewTransitionTest, RequestsDuringATransitionKeepOnlyTheNewestAndRunItAfterwards) {
    Load(ViewName::Home, ViewToken::TRANSITION_SIMPLE_INTERSTITIAL);
    // One frame gets the first transition under way, so the next two requests arrive while it
    // runs.
    _app.StepFrame();
    ASSERT_TRUE(ViewManager::CurrentlyTransitioning());
    Load(ViewName::Home, ViewToken::TRANSITION_SIMPLE_INTERSTITIAL);
    Load(ViewName::Home, ViewToken::TRANSITION_ANIM_NEW_IN_FRONT);
    // Three requests give two completions: the first transition and the newest waiting request.
    ASSERT_TRUE(_app.RunUntil([this] { return _recorder->completeTimes.size() >= 2; }, 20));
    ASSERT_TRUE(Settle());
    // The condition is never true, so this simply runs three more seconds, in which a wrongly kept
    // request would show up as a third completion. The result is ignored because a timeout is
    // expected.
    _app.RunUntil([] { return false; }, 3);
    EXPECT_EQ(_recorder->completeTimes.size(), 2u) << "the superseded request never runs";
    EXPECT_FALSE(ViewManager::CurrentlyTransitioning());
}

TEST_F(ViewTransitionTest, ReportsFromAViewOutsideTheRunningTransitionDoNotMoveItOn) {
    View* old = ViewManager::Active()->CurrentView();
    ASSERT_NE(old, nullptr);
    std::shared_ptr<ViewToken> oldToken = old->Token();
    // With RemoveCurrent as the last step, the old view stays the current one until the new view
    // has finished animating in. CurrentView() therefore shows whether a stray report has pushed
    // the steps along.
    Load(ViewName::Home, {TransitionStep::AttachNewInFront, TransitionStep::AnimNewIn, TransitionStep::RemoveCurrent});
    ASSERT_TRUE(_app.RunUntil([this] {
        return std::count(_recorder->events.begin(), _recorder->events.end(), N::VIEW_MANAGER_VIEW_ADDED) > 0;
    }, 10));
    _app.StepFrame();
    ASSERT_TRUE(ViewManager::CurrentlyTransitioning()) << "the new view is still animating in";

    // The strays cover the old view's token under several reports, a foreign token that names the
    // same view, and an empty body. The foreign token shows that a matching view name is not
    // enough.
    const std::pair<const char*, Mvc::Body> strays[] = {
        {N::VIEW_MANAGER_VIEW_READY, Mvc::Body(oldToken)},
        {N::VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE, Mvc::Body(oldToken)},
        {N::VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE, Mvc::Body(std::make_shared<ViewToken>(ViewName::Home, ViewToken::Steps{}))},
        {N::VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE, Mvc::Body()},
        {N::VIEW_MANAGER_VIEW_ANIMATE_OUT_COMPLETE, Mvc::Body(oldToken)},
        {N::INTERSTITIAL_ANIMATE_IN_COMPLETE, Mvc::Body(oldToken)},
    };
    for (const auto& [name, body] : strays) {
        Mvc::Facade::Instance().SendNotification(name, body);
        EXPECT_TRUE(ViewManager::CurrentlyTransitioning()) << name;
        EXPECT_EQ(ViewManager::Active()->CurrentView(), old) << name << " moved the transition on";
    }
    // No stray may have broken the wait either: the new view's own report still has to bring the
    // transition to its end.
    ASSERT_TRUE(Settle());
    EXPECT_NE(ViewManager::Active()->CurrentView(), old);
    EXPECT_EQ(_recorder->completeTimes.size(), 1u) << "the view's own report ends the transition";
}

}  // namespace
