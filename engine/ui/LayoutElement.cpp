/*
 * Loads an element's size overrides from props, passing each field's present value as the fallback
 * for its key.
 */
#include "engine/ui/LayoutElement.h"

namespace Engine {

bool LayoutElement::Configure(const Props& pProps, std::string*) {
    ignoreLayout = pProps.Bool("ignoreLayout", ignoreLayout);
    // Negative numbers are stored as they come, and ElementSizes then ignores them.
    auto read = [&](const char* pKey, float& pValue) { pValue = static_cast<float>(pProps.Number(pKey, pValue)); };
    read("minWidth", minWidth);
    read("minHeight", minHeight);
    read("preferredWidth", preferredWidth);
    read("preferredHeight", preferredHeight);
    read("flexibleWidth", flexibleWidth);
    read("flexibleHeight", flexibleHeight);
    return true;
}

}  // namespace Engine
