#pragma once
// Overrides the sizes a layout group reads from an object (a negative value: not overridden),
// or takes the object out of the layout.
#include "engine/core/GameObject.h"
#include "engine/core/Props.h"

namespace Engine {

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

    // "ignoreLayout", "minWidth", "minHeight", "preferredWidth", "preferredHeight",
    // "flexibleWidth", "flexibleHeight".
    bool Configure(const Props& pProps, std::string* pError) override;
};

}  // namespace Engine
