#pragma once
// Sizes its own rectangle to its content's minimum or preferred size (its layout group's, or
// its text's), per axis. Runs with the layout.
#include "engine/core/GameObject.h"
#include "engine/core/Props.h"

namespace Engine {

class ContentSizeFitter : public Component {
public:
    enum class Fit { Unconstrained, MinSize, PreferredSize };
    Fit horizontalFit = Fit::Unconstrained;
    Fit verticalFit = Fit::Unconstrained;

    // "horizontalFit", "verticalFit": "Unconstrained", "MinSize", "PreferredSize".
    bool Configure(const Props& pProps, std::string* pError) override;
};

}  // namespace Engine
