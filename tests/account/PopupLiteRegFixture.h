/*
 * Opens an account popup of type P from its template and records what it tells the rest of the
 * app. The Recorder joins the facade as a mediator before the popup opens, so the notifications of
 * the opening are caught too, and a test reads them from its three lists. Open follows the popup's
 * life up to its first frames, Press works its buttons by path, and TearDown puts the popup to
 * rest before the shared engine state is wiped. Queued lets a test check that no request left a
 * page.
 */
#pragma once
// The account popups built from their shipped templates on a clean world, without the rest of the
// app: frames stepped by hand, the notifications they send recorded, and no service (a test that
// lets a page send looks at the API client's queue and stops there).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/AccountLibrary.h"
#include "app/account/LiteRegRegistration.h"
#include "app/account/QelInputField.h"
#include "app/api/AuthDataManager.h"
#include "app/frame/AnalyticsToken.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "engine/anim/TweenEngine.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UiComponents.h"
#include "mvc/Facade.h"
#include "mvc/Mediator.h"
#include "tests/support/UiFrames.h"

namespace AccountPopupTest {

using namespace Obrin::QELWorld;
using N = Notifications;

class Recorder : public Mvc::Mediator {
public:
    Recorder() : Mvc::Mediator("AccountPopupTest.Recorder") {}
    std::vector<std::string> ListNotificationInterests() const override {
        // The facade passes on the names listed here and no others, so a new notification must be
        // added here before a test can count it.
        return {N::TRACK_EVENT, N::POPUP_MANAGER_REQUEST_LOAD_POPUP, N::POPUP_MANAGER_REQUEST_CLOSE_POPUP,
                N::QEL_PLAYER_LOGIN, N::QEL_LOAD_GAME_DATA, N::VIEW_MANAGER_LOAD_VIEW};
    }
    void HandleNotification(Mvc::Notification& pNotification) override {
        const std::string& name = pNotification.GetName();
        if (name == N::TRACK_EVENT) {
            if (auto event = pNotification.GetBody().As<AnalyticsToken>()) events.push_back(event);
        } else if (name == N::POPUP_MANAGER_REQUEST_LOAD_POPUP) {
            // A body of another type is dropped without a trace: it shows as a missing entry in
            // opened and not as a name in sent, so Count cannot find these requests.
            if (auto token = pNotification.GetBody().As<PopupToken>()) opened.push_back(token);
        } else {
            sent.push_back(name);
        }
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& event : events) names.push_back(event->Name);
        return names;
    }
    int Count(const std::string& pName) const {
        int count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const std::string& name : sent) count += name == pName;
        return count;
    }
    // Shared pointers keep the tokens readable after the popup that sent them is gone.
    std::vector<std::shared_ptr<AnalyticsToken>> events;
    std::vector<std::shared_ptr<PopupToken>> opened;
    std::vector<std::string> sent;
};

template <class P>
class PopupFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60;

    void SetUp() override {
        Engine::Resources::SetDataFolder(std::string(QEL_SOURCE_DIR) + "/data");
        static const bool registered = [] {
            Engine::RegisterUiComponents(Engine::ComponentRegistry::Instance());
            AccountLibrary().registerComponents();
            RegisterLiteRegComponents();
            return true;
        }();
        (void)registered;
        _recorder = std::make_shared<Recorder>();
        // Registered before any popup exists, as the events sent while one opens are part of what
        // the tests check.
        Mvc::Facade::Instance().RegisterMediator(_recorder);
    }
    void TearDown() override {
        // First, while the recorder and the world are still there for whatever the popup does on
        // its way out. A test that resets the world itself must set _popup to null, or this would
        // call into a destroyed object.
        if (_popup) _popup->EnterStasis();
        Mvc::Facade::Instance().RemoveMediator(_recorder->GetName());
        Engine::TweenEngine::Default().KillAll();
        Engine::World::Instance().Reset();
        Engine::EventSystem::Instance().Reset();
        Engine::Template::ClearCache();
    }

    // Builds the popup and opens it as the popup manager does, up to its input being on.
    void Open(std::shared_ptr<PopupToken> pToken, const std::string& pTemplate) {
        std::string error;
        Engine::GameObject* object = Engine::Template::Instantiate("UI/Popups/" + pTemplate, nullptr, &error);
        // An ASSERT here ends Open alone; the calling test runs on, with _popup unset or stale.
        ASSERT_NE(object, nullptr) << error;
        _popup = object->GetComponent<P>();
        ASSERT_NE(_popup, nullptr);
        // Kept so that a test can read the answer the popup leaves in its ResponseBody on closing.
        _token = std::move(pToken);
        _popup->ExitStasis(_token, nullptr);
        _popup->AnimateIn();
        Frames(2);
    }

    static void Frame() { QelTest::UiFrame(FRAME); }
    static void Frames(int pCount) { QelTest::UiFrames(pCount); }
    Engine::GameObject* Node(const std::string& pPath) const {
        Engine::GameObject* node = _popup->gameObject()->Find(pPath);
        EXPECT_NE(node, nullptr) << pPath;
        return node;
    }
    void Press(const std::string& pPath) {
        Engine::GameObject* node = Node(pPath);
        ASSERT_NE(node, nullptr);
        // Invokes the click directly, without a pointer event or hit test, so the button need not
        // be laid out or on screen; a missing Button component would crash here.
        node->GetComponent<Engine::Button>()->onClick().Invoke();
    }
    // What the API client has queued (nothing is ever sent: no frame runs it against a service).
    static size_t Queued() {
        AuthDataManager* api = AuthDataManager::Existing();
        // No client yet means nothing can be waiting, so that counts as an empty queue.
        return api ? api->QueueLength() : 0;
    }

    std::shared_ptr<Recorder> _recorder;
    P* _popup = nullptr;
    std::shared_ptr<PopupToken> _token;
};

}  // namespace AccountPopupTest
