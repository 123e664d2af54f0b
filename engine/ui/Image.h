#pragma once
// A picture: a sprite ("atlas/frame" or a PNG path) or, without one, a plain colour rectangle.
// Sliced images keep their sprite's borders unscaled (9-slice); filled images show a part of
// the picture given by the fill amount.
#include <string>

#include "engine/ui/Graphic.h"

namespace Engine {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    using FillOrigin = int;

    Image() : Graphic(true) {}

    const std::string& sprite() const { return _sprite; }
    void SetSprite(const std::string& pSprite);
    // A sprite shown instead of the sprite while set (selectables' sprite-swap looks).
    const std::string& overrideSprite() const { return _overrideSprite; }
    void SetOverrideSprite(std::string pSprite);
    const std::string& activeSprite() const { return _overrideSprite.empty() ? _sprite : _overrideSprite; }

    Type type() const { return _type; }
    void SetType(Type pType);
    FillMethod fillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod pMethod);
    FillOrigin fillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(FillOrigin pOrigin);
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float pAmount);
    bool fillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool pClockwise);
    bool fillCenter() const { return _fillCenter; }
    bool preserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool pPreserve);
    // 9-slice borders in sprite pixels (left, bottom, right, top); a negative entry takes the
    // sprite's own border.
    const float* border() const { return _border; }
    void SetBorder(float pLeft, float pBottom, float pRight, float pTop);
    // Sprite pixels per canvas unit for the slice borders (2 draws the borders half as wide).
    float pixelsPerUnitMultiplier() const { return _pixelsPerUnitMultiplier; }

    // Draws only outside the rectangle of the mask above it (set by InvertMask).
    bool invertMask() const { return _invertMask; }
    void SetInvertMask(bool pInvert);

    // Sizes the rectangle to the sprite's pixel size (needs the renderer's metrics).
    void SetNativeSize();

    bool Configure(const Props& pProps, std::string* pError) override;

private:
    std::string _sprite;
    std::string _overrideSprite;
    Type _type = Type::Simple;
    FillMethod _fillMethod = FillMethod::Horizontal;
    FillOrigin _fillOrigin = 0;
    float _fillAmount = 1;
    bool _fillClockwise = true;
    bool _fillCenter = true;
    bool _preserveAspect = false;
    bool _invertMask = false;
    float _border[4] = {-1, -1, -1, -1};
    float _pixelsPerUnitMultiplier = 1;
};

}  // namespace Engine
