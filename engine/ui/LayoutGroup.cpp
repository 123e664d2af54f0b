/*
 * Loads a layout group's settings from props, stopping with false when the padding or the
 * alignment cannot be read.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/ui/UiProps.h"

namespace Engine {

bool LayoutGroup::Configure(const Props& pProps, std::string* pError) {
    // Works on a copy in the order left, right, top, bottom, so a refused padding returns before
    // any field has changed.
    float padding[4] = {paddingLeft, paddingRight, paddingTop, paddingBottom};
    if (!UiProps::Four(pProps, "padding", padding, pError)) return false;
    paddingLeft = padding[0];
    paddingRight = padding[1];
    paddingTop = padding[2];
    paddingBottom = padding[3];
    spacing = static_cast<float>(pProps.Number("spacing", spacing));
    childControlWidth = pProps.Bool("childControlWidth", childControlWidth);
    childControlHeight = pProps.Bool("childControlHeight", childControlHeight);
    childForceExpandWidth = pProps.Bool("childForceExpandWidth", childForceExpandWidth);
    childForceExpandHeight = pProps.Bool("childForceExpandHeight", childForceExpandHeight);
    reverseArrangement = pProps.Bool("reverseArrangement", reverseArrangement);
    // The names must stay in the order of the Alignment values, since AlignmentOnAxis computes
    // with their index.
    return UiProps::EnumOf(pProps, "childAlignment",
                           {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                            "LowerLeft", "LowerCenter", "LowerRight"},
                           &childAlignment, pError);
}

}  // namespace Engine
