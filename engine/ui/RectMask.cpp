#include "engine/ui/RectMask.h"

namespace Engine {

void RectMask::SetShowMaskGraphic(bool pShow) {
    if (pShow == _showMaskGraphic) return;
    _showMaskGraphic = pShow;
    GameObject::MarkChanged();
}

bool RectMask::Configure(const Props& pProps, std::string*) {
    _showMaskGraphic = pProps.Bool("showMaskGraphic", _showMaskGraphic);
    return true;
}

}  // namespace Engine
