#pragma once
// A clean world, event system and screen (540 x 960 target, 1080 x 1920 canvas: one pixel is
// two canvas units) for each UI test, with helpers to build nodes and to tap them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiTree.h"

namespace UiTest {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

    static void Clean() {
        Engine::World::Instance().Reset();
        Engine::EventSystem::Instance().Reset();
        Engine::Screen::Reset();
    }

    // A node at a canvas-space position (its centre, relative to the parent's centre) and size.
    static Engine::GameObject* Node(const std::string& pName, Engine::GameObject* pParent, Engine::Vec2 pPos = {},
                                    Engine::Vec2 pSize = {100, 100}) {
        Engine::GameObject* node = Engine::GameObject::Create(pName, pParent);
        node->rect().anchoredPosition = {pPos.x, pPos.y, 0};
        node->rect().sizeDelta = pSize;
        return node;
    }
    static Engine::GameObject* Root() {
        Engine::GameObject* root = Engine::GameObject::Create("Canvas");
        root->rect().Stretch();
        return root;
    }
    // A node with an image that catches hits.
    static Engine::GameObject* Panel(const std::string& pName, Engine::GameObject* pParent, Engine::Vec2 pPos = {},
                                     Engine::Vec2 pSize = {100, 100}) {
        Engine::GameObject* node = Node(pName, pParent, pPos, pSize);
        node->AddComponent<Engine::Image>();
        return node;
    }

    static Engine::Vec2 CentreOf(const Engine::GameObject* pNode) { return Engine::UiTree::ScreenCenter(pNode); }

    static void Pointer(Engine::PointerAction pAction, Engine::Vec2 pAt) {
        Engine::PointerEvent e;
        e.action = pAction;
        e.position = pAt;
        Engine::EventSystem::Instance().InjectPointer(e);
    }
    static void Tap(Engine::Vec2 pAt) {
        Pointer(Engine::PointerAction::Down, pAt);
        Pointer(Engine::PointerAction::Up, pAt);
        Engine::EventSystem::Instance().ProcessEvents();
    }
    static void Tap(const Engine::GameObject* pNode) { Tap(CentreOf(pNode)); }
    static void Key(Engine::Key pKey, bool pShift = false) {
        Engine::KeyEvent e;
        e.key = pKey;
        e.shift = pShift;
        Engine::EventSystem::Instance().InjectKey(e);
        Engine::EventSystem::Instance().ProcessEvents();
    }
    static void Type(const std::string& pText) {
        Engine::EventSystem::Instance().InjectText(pText);
        Engine::EventSystem::Instance().ProcessEvents();
    }
    // One frame of component updates (Start, Update, LateUpdate).
    static void Frame() {
        Engine::World::Instance().RunUpdate();
        Engine::World::Instance().RunLateUpdate();
        Engine::World::Instance().EndOfFrame();
    }
};

}  // namespace UiTest
