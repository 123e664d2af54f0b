#pragma once
// An image that draws only outside the rectangle of the mask it sits under
// (a dark overlay with a hole where the mask is). Pointer hits follow what is drawn: the hole
// lets them through.
#include "engine/ui/Image.h"

namespace Engine {

class InvertMask : public Image {
protected:
    void Awake() override { SetInvertMask(true); }
};

}  // namespace Engine
