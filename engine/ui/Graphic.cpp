/*
 * Stores a graphic's colour factors through AreaChanges, combines them for drawing and reads the
 * configurable ones from properties.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/ui/AreaChanges.h"
#include "engine/ui/UiProps.h"

namespace Engine {

// Colours change only what the graphic draws where it draws.
void Graphic::SetColor(Color pColor) { AreaChanges::SetDrawn(gameObject(), _color, pColor); }
void Graphic::SetTint(Color pTint) { AreaChanges::SetDrawn(gameObject(), _tint, pTint); }
void Graphic::SetCrossFadeAlpha(float pAlpha) { AreaChanges::SetDrawn(gameObject(), _crossFadeAlpha, std::clamp(pAlpha, 0.0f, 1.0f)); }

// The fade scales opacity only: with a white, opaque tint, alpha 0.8 at fade 0.5 draws at 0.4.
Color Graphic::DrawColor() const {
    Color c = _color * _tint;
    c.a *= _crossFadeAlpha;
    return c;
}

// A bad colour stops here, leaving raycastTarget unread.
bool Graphic::Configure(const Props& pProps, std::string* pError) {
    if (!UiProps::ColorKey(pProps, "color", &_color, pError)) return false;
    _raycastTarget = pProps.Bool("raycastTarget", _raycastTarget);
    return true;
}

}  // namespace Engine
