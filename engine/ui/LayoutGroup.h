#pragma once
// Places the active children of an object in a column (vertical) or a row (horizontal): in
// order, with padding and spacing, aligned inside the rectangle. Where the group controls the
// children's size it gives them their preferred size (from a LayoutElement, a nested group, a
// text's measured size or an image's sprite size; 0 for anything else) and shares out the extra
// room to flexible children (all of them when force-expanding); otherwise children keep their
// size and only move. Children are anchored to the top-left corner.
// Layout runs in the frame's layout phase; LayoutRebuilder runs it at once when asked.
#include "engine/core/GameObject.h"
#include "engine/core/Props.h"

namespace Engine {

class LayoutGroup : public Component {
public:
    enum class Alignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    float spacing = 0;
    Alignment childAlignment = Alignment::UpperLeft;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

    bool IsVertical() const { return _vertical; }

    // "padding" [left, right, top, bottom], "spacing", "childAlignment", "childControlWidth",
    // "childControlHeight", "childForceExpandWidth", "childForceExpandHeight", "reverseArrangement".
    bool Configure(const Props& pProps, std::string* pError) override;

protected:
    explicit LayoutGroup(bool pVertical) : _vertical(pVertical) {}
    void OnEnable() override { GameObject::MarkChanged(); }

private:
    bool _vertical;
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

}  // namespace Engine
