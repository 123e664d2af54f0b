#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/RectLayout.h"

namespace Engine {

CanvasMapping Screen::ComputeMapping(Vec2 pTarget, Vec2 pReference) {
    CanvasMapping m;
    m.target = pTarget;
    m.canvas = pReference;
    if (pTarget.x <= 0 || pTarget.y <= 0 || pReference.x <= 0 || pReference.y <= 0) {
        m.scale = 1;
        m.picture = {0, 0, 0, 0};
        return m;
    }
    m.scale = std::min(pTarget.x / pReference.x, pTarget.y / pReference.y);
    // Whole pixels for the picture, so that the bars are crisp and the picture is centred.
    float w = std::round(pReference.x * m.scale);
    float h = std::round(pReference.y * m.scale);
    float x = std::floor((pTarget.x - w) / 2);
    float y = std::floor((pTarget.y - h) / 2);
    m.picture = {x, y, w, h};
    return m;
}

void Screen::Apply(Vec2 pTarget, Vec2 pReference) {
    CanvasMapping next = ComputeMapping(pTarget, pReference);
    if (next.target == _mapping.target && next.canvas == _mapping.canvas) return;
    _mapping = next;
    RectLayout::SetRootSize(pReference);
    GameObject::MarkChanged();
}

void Screen::SetTargetSize(int pWidth, int pHeight) {
    Apply({static_cast<float>(pWidth), static_cast<float>(pHeight)}, _mapping.canvas);
}

void Screen::SetReferenceResolution(Vec2 pReference) { Apply(_mapping.target, pReference); }

int Screen::width() { return static_cast<int>(_mapping.picture.w); }
int Screen::height() { return static_cast<int>(_mapping.picture.h); }

Rect Screen::safeArea() {
    Rect whole{0, 0, _mapping.picture.w, _mapping.picture.h};
    if (!_safeArea) return whole;
    // Keep the override inside the picture.
    float x0 = std::clamp(_safeArea->x, 0.0f, whole.w), y0 = std::clamp(_safeArea->y, 0.0f, whole.h);
    float x1 = std::clamp(_safeArea->x + _safeArea->w, x0, whole.w);
    float y1 = std::clamp(_safeArea->y + _safeArea->h, y0, whole.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

void Screen::SetSafeAreaOverride(std::optional<Rect> pArea) {
    _safeArea = pArea;
    GameObject::MarkChanged();
}

std::optional<Rect> Screen::ParseRect(const std::string& pText) {
    float values[4];
    const char* cursor = pText.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        values[i] = std::strtof(cursor, &end);
        if (end == cursor) return std::nullopt;
        cursor = end;
        while (*cursor == ' ') ++cursor;
        if (i < 3) {
            if (*cursor != ',') return std::nullopt;
            ++cursor;
        }
    }
    if (*cursor != '\0' || values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return Rect{values[0], values[1], values[2], values[3]};
}

void Screen::Reset() {
    _safeArea.reset();
    Apply({540, 960}, {1080, 1920});
}

}  // namespace Engine
