/*
 * Reorders an object's children by their anchored height, largest y first.
 */
#include "app/ui/VerticalSortControl.h"

#include <algorithm>
#include <vector>

namespace Obrin::QELWorld {

void VerticalSortControl::Sort() {
    Engine::GameObject* self = gameObject();
    std::vector<Engine::GameObject*> children;
    for (const auto& child : self->children()) children.push_back(child.get());
    std::vector<Engine::GameObject*> sorted = children;
    // Stable, so children at equal heights keep their order instead of swapping between frames.
    std::stable_sort(sorted.begin(), sorted.end(), [](Engine::GameObject* a, Engine::GameObject* b) {
        return a->rect().anchoredPosition.y > b->rect().anchoredPosition.y;
    });
    // An unchanged order is not marked as a change.
    if (sorted == children) return;
    for (size_t i = 0; i < sorted.size(); ++i) sorted[i]->SetSiblingIndex(static_cast<int>(i));
    Engine::GameObject::MarkChanged();
}

}  // namespace Obrin::QELWorld
