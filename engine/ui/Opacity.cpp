/*
 * Reads and writes an object's opacity with the same order of choice, canvas group before graphic,
 * so both functions address the same value.
 */
#include "engine/ui/Opacity.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace Engine {

float GetOpacity(const GameObject* pObject) {
    // No object counts as invisible, while an object with neither component counts as opaque.
    if (!pObject) return 0;
    if (auto* group = pObject->GetComponent<CanvasGroup>()) return group->alpha();
    if (auto* graphic = pObject->GetComponent<Graphic>()) return graphic->color().a;
    return 1;
}

void SetOpacity(GameObject* pObject, float pOpacity) {
    if (!pObject) return;
    if (auto* group = pObject->GetComponent<CanvasGroup>()) {
        group->SetAlpha(pOpacity);
        return;
    }
    if (auto* graphic = pObject->GetComponent<Graphic>()) {
        Color c = graphic->color();
        c.a = pOpacity;
        graphic->SetColor(c);
    }
}

}  // namespace Engine
