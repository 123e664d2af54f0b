/*
 * Reads the fit mode of each axis; a failed horizontalFit ends the read, so verticalFit keeps its
 * value.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/ui/UiProps.h"

namespace Engine {

bool ContentSizeFitter::Configure(const Props& pProps, std::string* pError) {
    return UiProps::EnumOf(pProps, "horizontalFit", {"Unconstrained", "MinSize", "PreferredSize"}, &horizontalFit, pError) &&
           UiProps::EnumOf(pProps, "verticalFit", {"Unconstrained", "MinSize", "PreferredSize"}, &verticalFit, pError);
}

}  // namespace Engine
