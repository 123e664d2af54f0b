#pragma once
// Scene changes whose drawing, before and after, lies wholly in the drawing commands of what
// changed (particles moving, say): with nothing else changed since the last frame, the renderer
// draws again only where the frame's commands differ from that frame's. Any other mark of the
// scene changed has the whole frame drawn.
#include <cstdint>

#include "engine/core/GameObject.h"

namespace Engine::AreaChanges {

// Marks so far.
inline uint64_t& Counter() {
    static uint64_t count = 0;
    return count;
}

// Marks the scene changed (GameObject::MarkChanged) by such a change.
inline void Mark() {
    GameObject::MarkChanged();
    ++Counter();
}

// GameObject::SetDrawn for such a change.
template <class T>
void SetDrawn(T& pField, const T& pValue) {
    if (pField == pValue) return;
    pField = pValue;
    Mark();
}

}  // namespace Engine::AreaChanges
