#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/ui/UiProps.h"

namespace Engine {

void Graphic::SetColor(Color pColor) {
    if (pColor == _color) return;
    _color = pColor;
    GameObject::MarkChanged();
}

void Graphic::SetTint(Color pTint) {
    if (pTint == _tint) return;
    _tint = pTint;
    GameObject::MarkChanged();
}

void Graphic::SetCrossFadeAlpha(float pAlpha) {
    float clamped = std::clamp(pAlpha, 0.0f, 1.0f);
    if (clamped == _crossFadeAlpha) return;
    _crossFadeAlpha = clamped;
    GameObject::MarkChanged();
}

Color Graphic::DrawColor() const {
    Color c = _color * _tint;
    c.a *= _crossFadeAlpha;
    return c;
}

bool Graphic::Configure(const Props& pProps, std::string* pError) {
    if (!UiProps::ColorKey(pProps, "color", &_color, pError)) return false;
    _raycastTarget = pProps.Bool("raycastTarget", _raycastTarget);
    return true;
}

}  // namespace Engine
