/*
 * Turns the safe area into anchor fractions of the screen, and rewrites the rectangle only when
 * the area or the screen size differs from the last one applied.
 */
#include "app/ui/RectSafeAreaClamp.h"

#include "engine/core/Props.h"
#include "engine/ui/Screen.h"

namespace Obrin::QELWorld {

bool RectSafeAreaClamp::Configure(const Engine::Props& pProps, std::string*) {
    invert = pProps.Bool("invert", invert);
    return true;
}

Engine::Rect RectSafeAreaClamp::GetSafeArea() { return Engine::Screen::safeArea(); }

// Without inversion, an area at (0, 50) of 1000 × 1900 on a 1000 × 2000 screen gives anchors from
// (0, 0.025) to (1, 0.975).
void RectSafeAreaClamp::AnchorsFor(const Engine::Rect& pArea, float pWidth, float pHeight, bool pInvert,
                                   Engine::Vec2* pMin, Engine::Vec2* pMax) {
    const float x = pArea.x, y = pArea.y, w = pArea.w, h = pArea.h, W = pWidth, H = pHeight;
    if (!pInvert) {
        *pMin = {x / W, y / H};
        *pMax = {(x + w) / W, (y + h) / H};
    } else {
        *pMin = {(x - W) / W, (y - H) / H};
        *pMax = {(2 * W - x - w) / W, (2 * H - y - h) / H};
    }
}

void RectSafeAreaClamp::Refresh() {
    Engine::Rect area = GetSafeArea();
    Engine::Vec2 screen{static_cast<float>(Engine::Screen::width()), static_cast<float>(Engine::Screen::height())};
    // A fixed safe area on a resized screen needs new anchors too.
    if (area == _lastSafeArea && screen == _lastScreen) return;
    // Avoids dividing by zero. Returning before the new values are stored lets a later frame try
    // again.
    if (screen.x <= 0 || screen.y <= 0) return;
    _lastSafeArea = area;
    _lastScreen = screen;
    Engine::RectTransform& rect = gameObject()->rect();
    AnchorsFor(area, screen.x, screen.y, invert, &rect.anchorMin, &rect.anchorMax);
    Engine::GameObject::MarkChanged();
}

}  // namespace Obrin::QELWorld
