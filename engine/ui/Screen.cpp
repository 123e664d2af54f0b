/*
 * Keeps the one shared mapping between target pixels and canvas units, and the safe area inside
 * it. Changes of target or reference size both go through Apply, which recomputes the mapping,
 * hands the new canvas size to the root layout and marks a change. The safe area is worked out on
 * each read, so an override follows later size changes.
 */
#include "engine/ui/Screen.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/RectLayout.h"

namespace Engine {

CanvasMapping Screen::ComputeMapping(Vec2 pTarget, Vec2 pReference) {
    CanvasMapping m;
    m.target = pTarget;
    m.canvas = pReference;
    // Scale 1 keeps TargetToCanvas from dividing by zero while there is no usable size.
    if (pTarget.x <= 0 || pTarget.y <= 0 || pReference.x <= 0 || pReference.y <= 0) {
        m.scale = 1;
        m.picture = {0, 0, 0, 0};
        return m;
    }
    m.picture = {0, 0, pTarget.x, pTarget.y};
    float byWidth = pTarget.x / pReference.x, byHeight = pTarget.y / pReference.y;
    // The smaller ratio fits the whole reference. Target 1080 x 2400 with reference 1080 x 1920
    // gives ratios 1 and 1.25, so scale 1 and canvas 1080 x 2400.
    m.scale = std::min(byWidth, byHeight);
    // The limiting side keeps the reference exactly, and the other never drops below it by a
    // rounding, so a target of the reference's shape lays out in the reference itself.
    if (byWidth <= byHeight)
        m.canvas.y = std::max(pReference.y, pTarget.y / m.scale);
    else
        m.canvas.x = std::max(pReference.x, pTarget.x / m.scale);
    return m;
}

void Screen::Apply(Vec2 pTarget, Vec2 pReference) {
    CanvasMapping next = ComputeMapping(pTarget, pReference);
    // Scale and picture follow from the compared values, so equal ones mean no new layout is
    // needed.
    if (pReference == _reference && next.target == _mapping.target && next.canvas == _mapping.canvas) return;
    _reference = pReference;
    _mapping = next;
    RectLayout::SetRootSize(next.canvas);
    GameObject::MarkChanged();
}

void Screen::SetTargetSize(int pWidth, int pHeight) {
    Apply({static_cast<float>(pWidth), static_cast<float>(pHeight)}, _reference);
}

void Screen::SetReferenceResolution(Vec2 pReference) { Apply(_mapping.target, pReference); }

int Screen::width() { return static_cast<int>(_mapping.picture.w); }
int Screen::height() { return static_cast<int>(_mapping.picture.h); }

Rect Screen::safeArea() {
    Rect whole{0, 0, _mapping.picture.w, _mapping.picture.h};
    if (!_safeArea) return whole;
    Rect area = *_safeArea;
    // In a picture 960 high, an area at y 0 with height 100 from the top becomes y 860 from the
    // bottom.
    if (_safeAreaFromTop) area.y = whole.h - (area.y + area.h);
    // Keep the override inside the picture.
    float x0 = std::clamp(area.x, 0.0f, whole.w), y0 = std::clamp(area.y, 0.0f, whole.h);
    // The lower limit is x0, so an area wholly outside gets width 0, not a negative one.
    float x1 = std::clamp(area.x + area.w, x0, whole.w);
    float y1 = std::clamp(area.y + area.h, y0, whole.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

void Screen::SetSafeAreaOverride(std::optional<Rect> pArea, bool pFromTop) {
    _safeArea = pArea;
    _safeAreaFromTop = pFromTop;
    GameObject::MarkChanged();
}

std::optional<Rect> Screen::ParseRect(const std::string& pText) {
    float values[4];
    const char* cursor = pText.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        values[i] = std::strtof(cursor, &end);
        // strtof leaves end at cursor when it finds no number.
        if (end == cursor) return std::nullopt;
        cursor = end;
        while (*cursor == ' ') ++cursor;
        if (i < 3) {
            if (*cursor != ',') return std::nullopt;
            ++cursor;
        }
    }
    // Text after the fourth number is refused; spaces are not.
    if (*cursor != '\0' || values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return Rect{values[0], values[1], values[2], values[3]};
}

void Screen::Reset() {
    _safeArea.reset();
    Apply({540, 960}, {1080, 1920});
}

}  // namespace Engine
