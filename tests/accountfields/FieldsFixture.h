#pragma once
// The account fields on a clean UI world without the rest of the app: the demonstration page
// (fixtures/FieldsPage.json) built under a canvas on a 540 x 960 target (one pixel is two canvas
// units), frames stepped by hand, and a finger and a keyboard to work the page with.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/account/AccountLibrary.h"
#include "app/account/QelButton.h"
#include "app/account/QelDropDown.h"
#include "app/account/QelInputField.h"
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
#include "tests/support/UiFrames.h"

namespace AccountFieldsTest {

using namespace Obrin::QELWorld;
using Code = FieldCodes::FieldCode;

// The demonstration page built under pParent; nullptr with pError filled when it cannot be.
inline Engine::GameObject* InstantiateFieldsPage(Engine::GameObject* pParent, std::string* pError) {
    std::ifstream file(std::string(QEL_SOURCE_DIR) + "/tests/accountfields/fixtures/FieldsPage.json");
    std::stringstream text;
    text << file.rdbuf();
    auto props = Engine::Props::Parse(text.str(), pError);
    return props ? Engine::Template::InstantiateProps(*props, pParent, "FieldsPage", pError) : nullptr;
}

class FieldsFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60;

    void SetUp() override {
        Clean();
        static const bool registered = [] {
            Engine::RegisterUiComponents(Engine::ComponentRegistry::Instance());
            AccountLibrary().registerComponents();
            return true;
        }();
        (void)registered;
        AccountLibrary().declareSettings();
    }
    void TearDown() override { Clean(); }

    static void Clean() { QelTest::ResetUiRun(); }

    // The demonstration page under a fresh canvas; the first frame has run (fields started).
    Engine::GameObject* BuildPage() {
        Engine::GameObject* canvas = Engine::GameObject::Create("Canvas");
        canvas->rect().Stretch();
        canvas->AddComponent<Engine::Canvas>();
        std::string error;
        page = InstantiateFieldsPage(canvas, &error);
        EXPECT_NE(page, nullptr) << error;
        Frame();
        return page;
    }

    template <class T = QelInputField>
    T* Field(const std::string& pName) const {
        Engine::GameObject* node = page ? page->Find("Viewport/Content/" + pName) : nullptr;
        return node ? node->GetComponent<T>() : nullptr;
    }

    static void Frame() { QelTest::UiFrame(FRAME); }
    static void Frames(int pCount) { QelTest::UiFrames(pCount); }

    static void Tap(const Engine::GameObject* pNode) {
        Engine::Vec2 at = Engine::UiTree::ScreenCenter(pNode);
        Engine::PointerEvent e;
        e.position = at;
        e.action = Engine::PointerAction::Down;
        Engine::EventSystem::Instance().InjectPointer(e);
        e.action = Engine::PointerAction::Up;
        Engine::EventSystem::Instance().InjectPointer(e);
        Frame();
    }
    static void Key(Engine::Key pKey) {
        Engine::KeyEvent e;
        e.key = pKey;
        Engine::EventSystem::Instance().InjectKey(e);
        Frame();
    }
    static void Type(const std::string& pText) {
        Engine::EventSystem::Instance().InjectText(pText);
        Frame();
    }
    // Taps the field's text input and types.
    static void TypeInto(QelInputField* pField, const std::string& pText) {
        Tap(pField->inputField()->gameObject());
        Type(pText);
    }
    static QelInputField* Editing() {
        Engine::GameObject* selected = Engine::EventSystem::Instance().currentSelected();
        return selected ? selected->GetComponentInParent<QelInputField>() : nullptr;
    }

    Engine::GameObject* page = nullptr;
};

}  // namespace AccountFieldsTest
