/*
 * PopupAppTest boots the app in SetUp, waits for the home view and only then attaches the recorder
 * and the log observer, so neither holds anything from startup. Tests ask for popups through
 * facade notifications, step frames to let the requests take effect, and read the outcome from the
 * recorded events, the popup's nodes, the collected logs or the trace file. A popup is identified
 * throughout by its token, compared by address, so the same shared token has to be used for
 * opening, closing and looking up.
 */
#pragma once
// The running app booted in this process on the simulated clock, with the popup manager of the
// main scene, a recorder of the popup notifications and helpers to open, tap and inspect popups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/config/PopupForcedUpdate.h"
#include "app/frame/Notifications.h"
#include "app/launch/AppRuntime.h"
#include "app/popups/Popup.h"
#include "app/popups/PopupBlackout.h"
#include "app/popups/PopupManager.h"
#include "app/frame/PopupToken.h"
#include "app/views/ViewManager.h"
#include "engine/app/AppLoop.h"
#include "engine/app/Trace.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "mvc/Facade.h"
#include "mvc/Mediator.h"
#include "tests/support/AppProcess.h"
#include "tests/support/HeadlessOptions.h"

namespace PopupTest {

using namespace Obrin::QELWorld;
using N = Obrin::QELWorld::Notifications;

// A node of the popup by its path below the popup's root.
inline Engine::GameObject* Node(Popup* pPopup, const std::string& pPath) {
    // A null popup gives a null node, so the result of a failed Find can be passed straight to
    // TextAt and ActiveAt.
    return pPopup ? pPopup->gameObject()->Find(pPath) : nullptr;
}
inline std::string TextAt(Popup* pPopup, const std::string& pPath) {
    Engine::GameObject* node = Node(pPopup, pPath);
    auto* text = node ? node->GetComponent<Engine::Text>() : nullptr;
    return text ? text->text() : "<none>";
}
// False means either hidden or absent; check Node as well when the difference matters.
inline bool ActiveAt(Popup* pPopup, const std::string& pPath) {
    Engine::GameObject* node = Node(pPopup, pPath);
    return node && node->activeInHierarchy();
}

// The shared token stays alive with the event, so its address cannot be reused by a later token
// and comparisons stay valid after the popup has gone.
struct Event {
    std::string name;
    std::shared_ptr<PopupToken> token;
};

// Every popup notification, in order, with its token.
class Recorder : public Mvc::Mediator {
public:
    Recorder() : Mvc::Mediator("PopupTestRecorder") {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {N::POPUP_MANAGER_ADDED, N::POPUP_MANAGER_REMOVED, N::POPUP_MANAGER_REMOVED_ALL,
                N::POPUP_MANAGER_POPUP_ANIMATE_IN_COMPLETE, N::POPUP_MANAGER_POPUP_ANIMATE_OUT_COMPLETE};
    }
    void HandleNotification(Mvc::Notification& pNotification) override {
        events.push_back({pNotification.GetName(), pNotification.GetBody().As<PopupToken>()});
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Event& e : events) names.push_back(e.name);
        return names;
    }
    // With a null token every event of that name counts; otherwise only those carrying that very
    // token object, not one with equal contents.
    int Count(const std::string& pName, const std::shared_ptr<PopupToken>& pToken = nullptr) const {
        int n = 0;
        for (const Event& e : events)
            if (e.name == pName && (!pToken || e.token == pToken)) ++n;
        return n;
    }
    // Index of the first such event, or -1.
    int IndexOf(const std::string& pName, const std::shared_ptr<PopupToken>& pToken = nullptr) const {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].name == pName && (!pToken || events[i].token == pToken)) return static_cast<int>(i);
        return -1;
    }
    std::vector<Event> events;
};

class PopupAppTest : public ::testing::Test {
protected:
    // The given settings are appended after the two defaults. A failed assertion returns only from
    // Boot, leaving the recorder null and the observer id at zero, a state TearDown copes with.
    void Boot(std::vector<std::string> pSets = {}) {
        _state = QelTest::MakeTempFolder("qel_popups");
        AppOptions options = QelTest::HeadlessOptions(_state);
        options.sets = {"splash.minDelay=0", "scaffold.viewAfterSplash=Home"};
        options.sets.insert(options.sets.end(), pSets.begin(), pSets.end());
        options.traceFile = _state + "/trace.jsonl";
        std::string error;
        ASSERT_TRUE(_app.Boot(options, &error)) << error;
        // The view name alone is not enough: a transition may still be running when Home is
        // already current, so both conditions must hold.
        ASSERT_TRUE(_app.RunUntil(
            [] {
                return ViewManager::CurrentViewName() == ViewName::Home &&
                       !ViewManager::CurrentlyTransitioning();
            },
            20));
        ASSERT_NE(PopupManager::Active(), nullptr);
        // The flag lives outside the app object and survives from one test to the next in the same
        // process, so it is put back before each test body.
        PopupForcedUpdate::HAS_UPDATE_BEEN_RECOMMENDED = false;
        _recorder = std::make_shared<Recorder>();
        Mvc::Facade::Instance().RegisterMediator(_recorder);
        // The observer captures this fixture and must therefore be removed before the fixture is
        // destroyed.
        _logObserver = Engine::Log::AddObserver([this](Engine::LogLevel pLevel, const std::string& pText) {
            _logs.push_back({pLevel, pText});
        });
    }

    void SetUp() override { Boot(); }

    // The observer goes first, so messages logged during shutdown are not collected. The state
    // folder is deleted only after a passing test; a failed one leaves its trace file behind for
    // inspection.
    void TearDown() override {
        if (_logObserver) Engine::Log::RemoveObserver(_logObserver);
        _logObserver = 0;
        _app.Shutdown();
        if (!HasFailure() && !_state.empty()) std::filesystem::remove_all(_state);
    }

    // Dereferences without a check, relying on the assertion in Boot that a manager is active.
    static PopupManager& Manager() { return *PopupManager::Active(); }

    static void Send(const std::string& pName, Mvc::Body pBody = {}) {
        Mvc::Facade::Instance().SendNotification(pName, std::move(pBody));
    }
    static void Open(const std::shared_ptr<PopupToken>& pToken) {
        Send(N::POPUP_MANAGER_REQUEST_LOAD_POPUP, pToken);
    }
    static void Close(const std::shared_ptr<PopupToken>& pToken) {
        Send(N::POPUP_MANAGER_REQUEST_CLOSE_POPUP, pToken);
    }

    // Only builds the token; nothing is requested until it is passed to Open.
    static std::shared_ptr<PopupModalToken> Modal(const std::string& pPositive, const std::string& pNegative,
                                                  bool pShowClose = false,
                                                  PopupToken::OnResponse pCallback = nullptr) {
        return std::make_shared<PopupModalToken>(PopupName::PopupModal, std::move(pCallback), pShowClose,
                                                 "Sure?", "Pick one.", pPositive, pNegative);
    }

    // Steps frames for pSeconds of simulated time.
    void Run(double pSeconds) {
        // The end is measured on the simulated clock and whole frames are stepped, so the run may
        // pass it by part of a frame. A quit request ends it early.
        double end = Engine::Time::realtimeSinceStartup() + pSeconds;
        while (Engine::Time::realtimeSinceStartup() < end && !Engine::AppLoop::Instance().QuitRequested())
            _app.StepFrame();
    }
    void Frame() { _app.StepFrame(); }
    // Opens the popup and runs until it is attached and its blackout has faded in.
    void OpenAndSettle(const std::shared_ptr<PopupToken>& pToken) {
        // Use a fresh token: one that was added earlier in the test already has an event, and the
        // wait would end at once. A timeout returns only from this helper, so callers that must
        // stop need ASSERT_NO_FATAL_FAILURE.
        Open(pToken);
        ASSERT_TRUE(_app.RunUntil([&] { return _recorder->Count(N::POPUP_MANAGER_ADDED, pToken) > 0; }, 5));
        Run(0.5);
    }

    static Popup* Find(const std::shared_ptr<PopupToken>& pToken) {
        for (IPopup* popup : Manager().OpenPopups())
            if (popup->Token() == pToken) return dynamic_cast<Popup*>(popup);
        return nullptr;
    }
    static PopupBlackout* BlackoutOf(const std::shared_ptr<PopupToken>& pToken) {
        Popup* popup = Find(pToken);
        return popup ? dynamic_cast<PopupBlackout*>(popup->Blackout()) : nullptr;
    }
    // -1 lies outside the opacity range, so a missing popup or blackout is not mistaken for a
    // fully transparent one at 0.
    static float OpacityOf(const std::shared_ptr<PopupToken>& pToken) {
        PopupBlackout* blackout = BlackoutOf(pToken);
        return blackout ? blackout->Opacity() : -1;
    }

    // A press and release at a target pixel, routed in the next frame.
    void TapAt(Engine::Vec2 pPixel, bool pStep = true) {
        // Without pStep both events stay queued, which lets a test inject several taps before a
        // single frame handles them.
        auto& events = Engine::EventSystem::Instance();
        Engine::PointerEvent down;
        down.action = Engine::PointerAction::Down;
        down.position = pPixel;
        Engine::PointerEvent up = down;
        up.action = Engine::PointerAction::Up;
        events.InjectPointer(down);
        events.InjectPointer(up);
        if (pStep) Frame();
    }
    // The tap goes to a screen position, the object's centre, and not to the object itself, so
    // layout and routing are exercised too.
    void Tap(Engine::GameObject* pObject, bool pStep = true) {
        ASSERT_NE(pObject, nullptr);
        TapAt(Engine::UiTree::ScreenCenter(pObject), pStep);
    }
    void Key(Engine::Key pKey) {
        Engine::EventSystem::Instance().InjectKey({pKey});
        Frame();
    }

    // The trace lines written so far, as JSON objects.
    std::vector<nlohmann::json> TraceLines(const std::string& pKind) const {
        // Flushed first, because lines still buffered by the trace would be missing from the file
        // read below.
        Engine::Trace::Flush();
        std::vector<nlohmann::json> out;
        std::ifstream in(_state + "/trace.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            // With exceptions off a malformed line parses to a discarded value, which is not an
            // object and is skipped.
            auto json = nlohmann::json::parse(line, nullptr, false);
            if (json.is_object() && json.value("kind", "") == pKind) out.push_back(json);
        }
        return out;
    }
    // The level must match exactly, while the text needs only to contain pPart.
    bool Logged(Engine::LogLevel pLevel, const std::string& pPart) const {
        for (const auto& [level, text] : _logs)
            if (level == pLevel && text.find(pPart) != std::string::npos) return true;
        return false;
    }

    AppRuntime _app;
    std::string _state;
    std::shared_ptr<Recorder> _recorder;
    std::vector<std::pair<Engine::LogLevel, std::string>> _logs;
    int _logObserver = 0;
};

}  // namespace PopupTest
