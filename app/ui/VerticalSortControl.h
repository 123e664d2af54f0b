#pragma once
// Keeps its children ordered by height: the highest anchored position first, the lowest last
// (drawn last, so in front), re-sorted every frame.
#include "engine/core/GameObject.h"

namespace Obrin::QELWorld {

class VerticalSortControl : public Engine::Component {
public:
    void Update() override { Sort(); }
    void Sort();
};

}  // namespace Obrin::QELWorld
