/*
 * Builds a working side menu without booting the app, and records what comes out of it.
 * MenuFixture resets the shared engine state, registers the application proxy and the recorder,
 * then instantiates the menu's template and keeps its controller. A test opens the menu by the
 * header's notification, presses buttons by path, steps frames, and reads the results from the
 * fixture's lists and from MenuRecorder, which listens on the same facade. World, facade,
 * preferences and log are shared by the whole process, so TearDown has to undo what SetUp
 * installed before the next test starts.
 */
#pragma once
// The side menu built from its shipped template on a clean world, with the real audio manager
// on the silent backend and the stored preferences in a file of their own: frames stepped by
// hand, the notifications it sends, the pages it opens and the log recorded. No service: the
// signed-in look is in the flow test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/api/AuthDataManager.h"
#include "app/audio/AudioManager.h"
#include "app/frame/AppSettings.h"
#include "app/frame/ApplicationProxy.h"
#include "app/frame/Constants.h"
#include "app/frame/Notifications.h"
#include "app/frame/PopupToken.h"
#include "app/frame/RDebug.h"
#include "app/frame/ViewToken.h"
#include "app/hud/HamburgerMenuController.h"
#include "app/hud/HudLibrary.h"
#include "app/ui/WebViewHandler.h"
#include "engine/anim/TweenEngine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/Template.h"
#include "engine/platform/UrlOpener.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UiComponents.h"
#include "mvc/Facade.h"
#include "mvc/Mediator.h"
#include "tests/support/UiFrames.h"

namespace HamburgerMenuTest {

using namespace Obrin::QELWorld;
using N = Notifications;
namespace fs = std::filesystem;

// Stands in for the receivers of the menu's requests: it notes them and does nothing, so no popup
// or view is really loaded by it.
class MenuRecorder : public Mvc::Mediator {
public:
    MenuRecorder() : Mvc::Mediator("HamburgerMenuTest.Recorder") {}
    // The facade delivers just the names listed here. A test that looks for another notification
    // in the sent list has to add it first.
    std::vector<std::string> ListNotificationInterests() const override {
        return {N::POPUP_MANAGER_REQUEST_LOAD_POPUP, N::VIEW_MANAGER_LOAD_VIEW, N::HUD_MENU_OPTION_SELECTED,
                N::QEL_PLAYER_LOGOUT, N::POPUP_MANAGER_REQUEST_CLOSE_POPUPS_ALL};
    }
    // The name is kept for each notification, in order of arrival; the body is then sorted by its
    // type. A body of another type gives null and is left out of that list.
    void HandleNotification(Mvc::Notification& pNotification) override {
        const std::string& name = pNotification.GetName();
        sent.push_back(name);
        if (auto popup = pNotification.GetBody().As<PopupToken>()) popups.push_back(popup);
        if (auto view = pNotification.GetBody().As<ViewToken>()) views.push_back(view);
        // Text bodies count just for a selected option, so a text sent with another notification
        // cannot pass for one.
        if (const std::string* text = pNotification.GetBody().AsString();
            text && name == N::HUD_MENU_OPTION_SELECTED)
            options.push_back(*text);
    }
    std::vector<std::string> sent, options;
    std::vector<std::shared_ptr<PopupToken>> popups;
    std::vector<std::shared_ptr<ViewToken>> views;
};

class MenuFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60;
    static constexpr const char* VERSION = "4.5.6";

    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the counter does so
        // for the tests within one: process 4321 uses qel-menu-prefs-4321-0.json, then
        // qel-menu-prefs-4321-1.json.
        static std::atomic<int> counter{0};
        _prefsFile = (fs::temp_directory_path() / ("qel-menu-prefs-" + std::to_string(::getpid()) + "-" +
                                                   std::to_string(counter++) + ".json"))
                         .string();
        Engine::Resources::SetDataFolder(std::string(QEL_SOURCE_DIR) + "/data");
        // The initializer of a static runs once, so the registrations happen for the first test of
        // the process and are kept for the later ones. They stand before the template is
        // instantiated, which builds the menu from registered components.
        static const bool registered = [] {
            Engine::RegisterUiComponents(Engine::ComponentRegistry::Instance());
            HudLibrary().registerComponents();
            HudLibrary().declareSettings();
            return true;
        }();
        (void)registered;
        Engine::World::Instance().Reset();
        Engine::Time::Reset();
        // The file is chosen before the preferences are deleted; the other way round the deletion
        // would hit whatever file was in use.
        Engine::PlayerPrefs::SetFile(_prefsFile);
        Engine::PlayerPrefs::DeleteAll();
        RDebug::logFilter = RDebug::Logs | RDebug::Warnings;
        // The console stays quiet, while the observer below still collects the lines for the tests
        // to search.
        Engine::Log::SetConsoleEnabled(false);
        _logObserver = Engine::Log::AddObserver(
            [this](Engine::LogLevel, const std::string& pText) { log.push_back(pText); });
        // The pages' handler of the last test went with its world.
        WebViewHandler::applicationIsQuitting = false;
        // Addresses go to the recorder below instead of a browser.
        Engine::UrlOpener::SetHeadless(true);
        Engine::UrlOpener::SetHeadlessRecorder(
            [this](const std::string& pAddress) { opened.push_back(pAddress); });
        Engine::AudioSystem::Default().Open(Engine::AudioBackendKind::Silent, nullptr);
        // Created after the world's reset, which would otherwise take it away, and before the
        // menu, whose sound switch works on its volumes.
        Engine::GameObject::Create("AudioManager")->AddComponent<Obrin::Core::AudioManager>();

        auto settings = std::make_shared<Obrin::AppSettings>();
        settings->buildVersionString = VERSION;
        auto proxy = std::make_shared<ApplicationProxy>(Constants::PROXY_NAME_APPLICATION_PROXY,
                                                        std::make_shared<ApplicationModel>());
        proxy->SetAppSettings(settings);
        Mvc::Facade::Instance().RegisterProxy(proxy);
        // Registered before the menu is built, so nothing the menu sends is missed. It is also set
        // before the first fatal check, so TearDown can use it even when the template fails to
        // load.
        _recorder = std::make_shared<MenuRecorder>();
        Mvc::Facade::Instance().RegisterMediator(_recorder);

        std::string error;
        Engine::GameObject* object = Engine::Template::Instantiate("UI/Hud/HamburgerMenu", nullptr, &error);
        ASSERT_NE(object, nullptr) << error;
        _menu = object->GetComponent<HamburgerMenuController>();
        ASSERT_NE(_menu, nullptr);
        // The listeners' way out of the menu; the recorder's options hold the same texts as sent
        // by notification, and tests compare both.
        _menu->OptionSelected().AddListener([this](const std::string& pText) { reported.push_back(pText); });
        Frames(2);
    }

    void TearDown() override {
        Mvc::Facade::Instance().RemoveMediator(_recorder->GetName());
        Mvc::Facade::Instance().RemoveProxy(Constants::PROXY_NAME_APPLICATION_PROXY);
        // Movements are dropped before the world goes, so none is left to act on the objects it
        // destroys.
        Engine::TweenEngine::Default().KillAll();
        Engine::World::Instance().Reset();
        Engine::EventSystem::Instance().Reset();
        Engine::Template::ClearCache();
        Engine::AudioSystem::Default().Close();
        // The recorder and the log observer below capture this fixture; left installed, they would
        // write into a destroyed object.
        Engine::UrlOpener::SetHeadlessRecorder(nullptr);
        Engine::UrlOpener::SetHeadless(false);
        Engine::Log::RemoveObserver(_logObserver);
        Engine::Log::SetConsoleEnabled(true);
        Engine::PlayerPrefs::SetFile("");
        std::error_code ignored;
        // With an error code passed in, a file that was never written is no failure and nothing is
        // thrown.
        fs::remove(_prefsFile, ignored);
    }

    static void Frame() { QelTest::UiFrame(FRAME); }
    static void Frames(int pCount) { QelTest::UiFrames(pCount); }
    // Long enough for any of the menu's movements to end.
    static void Settle() { Frames(30); }

    // A missing node fails the test with its path but does not stop it, and null is returned.
    // MenuX and Blocker use the result unchecked, so their nodes must exist in the template.
    Engine::GameObject* Node(const std::string& pPath) const {
        Engine::GameObject* node = _menu->gameObject()->Find(pPath);
        EXPECT_NE(node, nullptr) << pPath;
        return node;
    }
    Engine::Button* ButtonAt(const std::string& pPath) const {
        Engine::GameObject* node = Node(pPath);
        return node ? node->GetComponent<Engine::Button>() : nullptr;
    }
    // Fires the click event directly. No touch goes through the event system, so whatever covers
    // the button plays no part; tests of blocking look at the flags instead.
    void Press(const std::string& pPath) {
        Engine::Button* button = ButtonAt(pPath);
        ASSERT_NE(button, nullptr) << pPath;
        button->onClick().Invoke();
    }
    // Goes the way the header does, by notification, and waits for the movement. It may be called
    // with the menu already shown: the menu then stays shown.
    void Open() {
        Mvc::Facade::Instance().SendNotification(N::HUD_MENU_BUTTON_PRESSED);
        Settle();
    }
    float MenuX() const { return Node("Menu")->rect().anchoredPosition.x; }
    Engine::Image* Blocker() const { return Node("Blocker")->GetComponent<Engine::Image>(); }
    bool Active(const std::string& pPath) const {
        Engine::GameObject* node = Node(pPath);
        return node && node->activeSelf();
    }

    // Belongs to the world and goes with its reset in TearDown.
    HamburgerMenuController* _menu = nullptr;
    std::shared_ptr<MenuRecorder> _recorder;
    std::vector<std::string> reported, opened, log;
    std::string _prefsFile;
    int _logObserver = 0;
};

}  // namespace HamburgerMenuTest
