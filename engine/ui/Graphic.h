#pragma once
// Base of everything the renderer draws on a UI object (images, texts): a colour and whether
// the object catches pointer hits.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Props.h"

namespace Engine {

class Graphic : public Component {
public:
    Color color() const { return _color; }
    void SetColor(Color pColor);
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool pTarget) { _raycastTarget = pTarget; }

    // A multiplier that selectables set for their state looks, kept apart from the colour.
    Color tint() const { return _tint; }
    void SetTint(Color pTint);
    // Another opacity multiplier, used by toggles to show and hide their mark.
    float crossFadeAlpha() const { return _crossFadeAlpha; }
    void SetCrossFadeAlpha(float pAlpha);
    // colour x tint x cross-fade alpha (canvas groups come on top when drawing).
    Color DrawColor() const;

    // "color" ("#RRGGBBAA"), "raycastTarget".
    bool Configure(const Props& pProps, std::string* pError) override;

protected:
    explicit Graphic(bool pRaycastTarget) : _raycastTarget(pRaycastTarget) {}

private:
    Color _color{1, 1, 1, 1};
    Color _tint{1, 1, 1, 1};
    float _crossFadeAlpha = 1;
    bool _raycastTarget;
};

}  // namespace Engine
