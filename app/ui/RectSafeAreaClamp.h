#pragma once
// Fits its rectangle to the screen's safe area (or, inverted, to everything around it), checked
// every frame so that a rotation, a resized window or a changed notch is followed at once. Its
// parent should cover the whole screen (a stretched view or popup): the anchors are fractions of
// the screen.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace Obrin::QELWorld {

class RectSafeAreaClamp : public Engine::Component {
public:
    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void Awake() override { Refresh(); }
    void Update() override { Refresh(); }

    static Engine::Rect GetSafeArea();
    // The anchors for a safe area on a W × H screen.
    static void AnchorsFor(const Engine::Rect& pArea, float pWidth, float pHeight, bool pInvert, Engine::Vec2* pMin,
                           Engine::Vec2* pMax);

    bool invert = false;

private:
    void Refresh();
    Engine::Rect _lastSafeArea{0, 0, 0, 0};
    Engine::Vec2 _lastScreen{0, 0};
};

}  // namespace Obrin::QELWorld
