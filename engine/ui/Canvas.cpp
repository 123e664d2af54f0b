/*
 * Reads a root's canvas settings and hands the reference resolution to Screen on waking.
 */
#include "engine/ui/Canvas.h"

#include "engine/ui/Screen.h"

namespace Engine {

void Canvas::SetSortingOrder(int pOrder) { GameObject::SetDrawn(_sortingOrder, pOrder); }

bool Canvas::Configure(const Props& pProps, std::string* pError) {
    // A key left out keeps the current value.
    _referenceResolution = pProps.GetVec2("referenceResolution", _referenceResolution);
    _sortingOrder = pProps.Int("sortingOrder", _sortingOrder);
    // Zero is refused too, since the screen scale is derived from this size.
    if (_referenceResolution.x <= 0 || _referenceResolution.y <= 0) {
        if (pError) *pError = "'referenceResolution' must be positive";
        return false;
    }
    return true;
}

void Canvas::Awake() { Screen::SetReferenceResolution(_referenceResolution); }

}  // namespace Engine
