/*
 * Computes where a simulated on-screen keyboard covers the picture and draws a band there. Height,
 * Visible and TopPixel work from the setting, the event system and the screen mapping on every
 * call, so nothing is cached. EnsureBand builds the band's objects once, and DesktopKeyboardBand
 * then sizes, shows and hides the band each frame.
 */
#include "app/account/KeyboardArea.h"

#include <memory>
#include <string>

#include "engine/core/Props.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"

namespace Obrin::QELWorld {

namespace {

// A light grey like a phone keyboard's, opaque so that nothing shows through.
constexpr Engine::Color KEYBOARD_BAND_COLOR{0.82f, 0.84f, 0.87f, 1};
constexpr int KEYBOARD_BAND_SORTING_ORDER = 30000;

}  // namespace

int KeyboardArea::Height() {
    return std::max(0, Engine::Settings::Instance().IntOr(HEIGHT_SETTING, 0));
}

bool KeyboardArea::Visible() {
    return Height() > 0 && Engine::EventSystem::Instance().WantsTextInput();
}

float KeyboardArea::TopPixel() {
    // With the picture at y 0, 1920 high, and a keyboard of 600, the edge is at 1320; with the
    // keyboard down it is the picture's bottom edge, 1920.
    const Engine::CanvasMapping& mapping = Engine::Screen::Mapping();
    return mapping.picture.y + mapping.picture.h - static_cast<float>(Visible() ? Height() : 0);
}

void KeyboardArea::EnsureBand() {
    // The root is found by name, so repeated calls make only one band.
    if (Height() <= 0 || Engine::World::Instance().FindRoot(BAND_NAME)) return;
    Engine::GameObject* root = Engine::GameObject::Create(BAND_NAME);
    root->rect().Stretch();
    // In front of every other root, keeping the reference resolution the app's canvases set.
    Engine::Vec2 reference = Engine::Screen::ReferenceResolution();
    auto canvas = std::make_unique<Engine::Canvas>();
    std::string settings = "{\"referenceResolution\": [" + std::to_string(reference.x) + ", " +
                           std::to_string(reference.y) +
                           "], \"sortingOrder\": " + std::to_string(KEYBOARD_BAND_SORTING_ORDER) + "}";
    std::string error;
    // Configured before it is attached, so the canvas joins the root with its sorting order
    // already set.
    if (auto props = Engine::Props::Parse(settings, &error)) canvas->Configure(*props, &error);
    root->AttachComponent(std::move(canvas));
    Engine::GameObject* node = Engine::GameObject::Create("Band", root);
    // Anchored along the whole bottom edge with the pivot at the bottom, so a width delta of 0
    // spans the canvas and the height grows upwards.
    node->rect().anchorMin = {0, 0};
    node->rect().anchorMax = {1, 0};
    node->rect().pivot = {0.5f, 0};
    auto* image = node->AddComponent<Engine::Image>();
    image->SetColor(KEYBOARD_BAND_COLOR);
    // The band is only a picture and must not take clicks meant for what lies under it.
    image->SetRaycastTarget(false);
    node->SetActive(false);
    // The component sits on the root, not on the band node it switches off, so hiding the band
    // does not disable the code that shows it again.
    root->AddComponent<DesktopKeyboardBand>()->SetBand(image);
}

void DesktopKeyboardBand::LateUpdate() {
    Engine::Image* band = _band.Get();
    if (!band) return;
    bool visible = KeyboardArea::Visible();
    Engine::GameObject* node = band->gameObject();
    if (visible) {
        // The setting is in picture pixels and the node in canvas units: 600 pixels at a scale of
        // 2 are 300 units.
        float height = static_cast<float>(KeyboardArea::Height()) / Engine::Screen::Scale();
        Engine::GameObject::SetDrawn(node->rect().sizeDelta, Engine::Vec2{0, height});
        Engine::GameObject::SetDrawn(node->rect().anchoredPosition, Engine::Vec3{0, 0, 0});
    }
    if (node->activeSelf() != visible) node->SetActive(visible);
}

}  // namespace Obrin::QELWorld
