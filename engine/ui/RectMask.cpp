/*
 * Holds the switch for drawing the mask object's own graphic, set by call or from props.
 */
#include "engine/ui/RectMask.h"

namespace Engine {

void RectMask::SetShowMaskGraphic(bool pShow) { GameObject::SetDrawn(_showMaskGraphic, pShow); }

bool RectMask::Configure(const Props& pProps, std::string*) {
    // A missing key keeps the current value.
    _showMaskGraphic = pProps.Bool("showMaskGraphic", _showMaskGraphic);
    return true;
}

}  // namespace Engine
