/*
 * Holds what a picture shows and how it is fitted: setters change it at run time, Configure reads
 * it from properties, and SetNativeSize derives the rectangle from the sprite. Most setters pass
 * their value through a SetDrawn helper, while code that writes members in place, as SetBorder
 * does, reports the change with MarkChanged.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/RectLayout.h"
#include "engine/ui/AreaChanges.h"
#include "engine/ui/UiMetrics.h"
#include "engine/ui/UiProps.h"

namespace Engine {

// Taken by reference: a flipbook sets the same names over and over. What another picture
// changes is in the commands (and the rectangles, where a layout follows its size).
void Image::SetSprite(const std::string& pSprite) { AreaChanges::SetDrawn(gameObject(), _sprite, pSprite); }
void Image::SetOverrideSprite(std::string pSprite) { GameObject::SetDrawn(_overrideSprite, std::move(pSprite)); }
void Image::SetType(Type pType) { GameObject::SetDrawn(_type, pType); }
void Image::SetFillMethod(FillMethod pMethod) { GameObject::SetDrawn(_fillMethod, pMethod); }
void Image::SetFillOrigin(FillOrigin pOrigin) { GameObject::SetDrawn(_fillOrigin, pOrigin); }
// Clamped to the range 0 to 1, so 1.4 is stored as 1; Configure applies the same limits.
void Image::SetFillAmount(float pAmount) { GameObject::SetDrawn(_fillAmount, std::clamp(pAmount, 0.0f, 1.0f)); }
void Image::SetFillClockwise(bool pClockwise) { GameObject::SetDrawn(_fillClockwise, pClockwise); }
void Image::SetPreserveAspect(bool pPreserve) { GameObject::SetDrawn(_preserveAspect, pPreserve); }
void Image::SetInvertMask(bool pInvert) { GameObject::SetDrawn(_invertMask, pInvert); }

void Image::SetBorder(float pLeft, float pBottom, float pRight, float pTop) {
    _border[0] = pLeft;
    _border[1] = pBottom;
    _border[2] = pRight;
    _border[3] = pTop;
    GameObject::MarkChanged();
}

// Measures the active sprite, so an override counts while it is set. Without metrics, an object, a
// sprite name or a known size, the rectangle stays as it is.
void Image::SetNativeSize() {
    UiMetrics* metrics = UiMetrics::Current();
    if (!metrics || !gameObject() || activeSprite().empty()) return;
    auto size = metrics->SpriteSize(activeSprite());
    if (!size) return;
    RectTransform& rect = gameObject()->rect();
    // An object without a parent is measured against the root size.
    Vec2 parent = gameObject()->parent() ? RectLayout::Size(gameObject()->parent()) : RectLayout::RootSize();
    // Keep the anchors: the size delta makes up the difference to the anchored span.
    rect.sizeDelta = {size->x - (rect.anchorMax.x - rect.anchorMin.x) * parent.x,
                      size->y - (rect.anchorMax.y - rect.anchorMin.y) * parent.y};
    // The rectangle was written directly through the reference, so the change has to be reported
    // here.
    GameObject::MarkChanged();
}

// Keys that are absent keep their current values. On a failure, values read before the bad key
// stay assigned.
bool Image::Configure(const Props& pProps, std::string* pError) {
    if (!Graphic::Configure(pProps, pError)) return false;
    _sprite = pProps.String("sprite", _sprite);
    // "type" names the component in a template, so the image type has a key of its own.
    if (!UiProps::EnumOf(pProps, "imageType", {"Simple", "Sliced", "Filled"}, &_type, pError)) return false;
    // Must be read before fillOrigin, whose names are looked up by the fill method.
    if (!UiProps::EnumOf(pProps, "fillMethod", {"Horizontal", "Vertical", "Radial360"}, &_fillMethod, pError))
        return false;
    if (pProps.Has("fillOrigin")) {
        Props origin = pProps.Child("fillOrigin");
        if (origin.IsNumber()) {
            // Numbers are limited to 0 to 3, so 7 becomes 3, and are not checked against the fill
            // method.
            _fillOrigin = std::clamp(static_cast<int>(origin.AsNumber()), 0, 3);
        } else {
            // Names by fill method: Left/Right, Bottom/Top, Bottom/Right/Top/Left.
            std::string name = origin.AsString();
            // Stays -1 when no name matches. The comparison is case-sensitive, and "Top" means 2
            // for Radial360 but 1 for Vertical.
            int value = -1;
            if (_fillMethod == FillMethod::Radial360) {
                const char* names[] = {"Bottom", "Right", "Top", "Left"};
                for (int i = 0; i < 4; ++i)
                    if (name == names[i]) value = i;
            } else if (_fillMethod == FillMethod::Horizontal) {
                value = name == "Left" ? 0 : name == "Right" ? 1 : -1;
            } else {
                value = name == "Bottom" ? 0 : name == "Top" ? 1 : -1;
            }
            if (value < 0) {
                if (pError) *pError = "'fillOrigin': '" + name + "' does not fit the fill method";
                return false;
            }
            _fillOrigin = value;
        }
    }
    _fillAmount = std::clamp(static_cast<float>(pProps.Number("fillAmount", _fillAmount)), 0.0f, 1.0f);
    _fillClockwise = pProps.Bool("fillClockwise", _fillClockwise);
    _fillCenter = pProps.Bool("fillCenter", _fillCenter);
    _preserveAspect = pProps.Bool("preserveAspect", _preserveAspect);
    // This and fillCenter have no setter; Configure is where they change.
    _pixelsPerUnitMultiplier = static_cast<float>(pProps.Number("pixelsPerUnitMultiplier", _pixelsPerUnitMultiplier));
    if (_pixelsPerUnitMultiplier <= 0) {
        if (pError) *pError = "'pixelsPerUnitMultiplier' must be positive";
        return false;
    }
    if (!UiProps::Four(pProps, "border", _border, pError)) return false;
    return true;
}

}  // namespace Engine
