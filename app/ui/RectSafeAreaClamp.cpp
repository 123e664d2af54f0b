#include "app/ui/RectSafeAreaClamp.h"

#include "engine/core/Props.h"
#include "engine/ui/Screen.h"

namespace Obrin::QELWorld {

bool RectSafeAreaClamp::Configure(const Engine::Props& pProps, std::string*) {
    invert = pProps.Bool("invert", invert);
    return true;
}

Engine::Rect RectSafeAreaClamp::GetSafeArea() { return Engine::Screen::safeArea(); }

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
    if (area == _lastSafeArea) return;
    float width = static_cast<float>(Engine::Screen::width());
    float height = static_cast<float>(Engine::Screen::height());
    if (width <= 0 || height <= 0) return;
    _lastSafeArea = area;
    Engine::RectTransform& rect = gameObject()->rect();
    AnchorsFor(area, width, height, invert, &rect.anchorMin, &rect.anchorMax);
    Engine::GameObject::MarkChanged();
}

}  // namespace Obrin::QELWorld
