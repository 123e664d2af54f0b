/*
 * Builds one registration popup from its JSON template and lets a test work it as a finger and a
 * keyboard would. SetUp wipes the UI run and declares the account settings, Build hangs the
 * template under a new canvas and steps a frame, and Tap and Key inject their events and then step
 * a frame, so a test can read the result straight after. The engine singletons outlive a test,
 * which is why the same wipe runs again in TearDown.
 */
#pragma once
// The full registration's templates on a clean UI world without the rest of the app: a popup's
// template from data/UI/Popups built under a canvas (the default 540 x 960 target), frames
// stepped by hand, and a finger to work it with.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/account/AccountLibrary.h"
#include "engine/anim/TweenEngine.h"
#include "engine/core/Props.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiTree.h"
#include "mvc/Facade.h"
#include "tests/support/UiFrames.h"

namespace FullRegTest {

class FullRegFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60;

    void SetUp() override {
        Clean();
        // A function-local static is initialised once per process, so later tests do not register
        // the components again, while the settings are declared on each SetUp after the wipe.
        static const bool registered = [] {
            Engine::RegisterUiComponents(Engine::ComponentRegistry::Instance());
            Obrin::QELWorld::AccountLibrary().registerComponents();
            return true;
        }();
        (void)registered;
        Obrin::QELWorld::AccountLibrary().declareSettings();
    }
    void TearDown() override { Clean(); }

    static void Clean() { QelTest::ResetUiRun(); }

    // The popup's template (data/UI/Popups/<pName>.json) under a fresh canvas; the first frame
    // has run.
    Engine::GameObject* Build(const std::string& pName) {
        Engine::GameObject* canvas = Engine::GameObject::Create("Canvas");
        canvas->rect().Stretch();
        canvas->AddComponent<Engine::Canvas>();
        std::ifstream file(std::string(QEL_SOURCE_DIR) + "/data/UI/Popups/" + pName + ".json");
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        auto props = Engine::Props::Parse(text.str(), &error);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // A failure is recorded and the code goes on, so the caller must check for a null root.
        EXPECT_TRUE(props) << error;
        Engine::GameObject* root =
            props ? Engine::Template::InstantiateProps(*props, canvas, pName, &error) : nullptr;
        EXPECT_NE(root, nullptr) << error;
        Frame();
        return root;
    }

    static void Frame() { QelTest::UiFrame(FRAME); }
    static void Frames(int pCount) { QelTest::UiFrames(pCount); }

    static void Pointer(Engine::PointerAction pAction, Engine::Vec2 pAt) {
        Engine::PointerEvent e;
        e.position = pAt;
        e.action = pAction;
        Engine::EventSystem::Instance().InjectPointer(e);
    }
    static void Tap(const Engine::GameObject* pNode) {
        // The centre is read once before the press, so the node must already be laid out where it
        // will be hit.
        Engine::Vec2 at = Engine::UiTree::ScreenCenter(pNode);
        Pointer(Engine::PointerAction::Down, at);
        Pointer(Engine::PointerAction::Up, at);
        Frame();
    }
    static void Key(Engine::Key pKey) {
        Engine::KeyEvent e;
        e.key = pKey;
        Engine::EventSystem::Instance().InjectKey(e);
        Frame();
    }
};

}  // namespace FullRegTest
