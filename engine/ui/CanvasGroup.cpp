/*
 * Holds a group's opacity and input switches and combines them by walking from an object up
 * through its parents. Disabled groups are skipped, along with their ignoreParentGroups.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace Engine {

void CanvasGroup::SetAlpha(float pAlpha) { GameObject::SetDrawn(_alpha, std::clamp(pAlpha, 0.0f, 1.0f)); }

bool CanvasGroup::Configure(const Props& pProps, std::string*) {
    // A key left out resets its setting to the default here, not to the current value.
    _alpha = std::clamp(static_cast<float>(pProps.Number("alpha", 1)), 0.0f, 1.0f);
    _interactable = pProps.Bool("interactable", true);
    _blocksRaycasts = pProps.Bool("blocksRaycasts", true);
    _ignoreParentGroups = pProps.Bool("ignoreParentGroups", false);
    GameObject::MarkChanged();  // what was found of the switches above objects is out of date
    return true;
}

float CanvasGroup::EffectiveAlpha(const GameObject* pObject) {
    float alpha = 1;
    for (const GameObject* o = pObject; o; o = o->parent())
        if (auto* group = o->GetComponent<CanvasGroup>(); group && group->enabled()) {
            // Alpha 0.5 inside a group of 0.4 gives 0.2; if the inner group ignores its parents,
            // the walk ends there with 0.5.
            alpha *= group->_alpha;
            if (group->_ignoreParentGroups) break;
        }
    return alpha;
}

bool CanvasGroup::EffectiveInteractable(const GameObject* pObject) {
    for (const GameObject* o = pObject; o; o = o->parent())
        if (auto* group = o->GetComponent<CanvasGroup>(); group && group->enabled()) {
            // Tested before the break, so a group that ignores its parents still applies its own
            // switch.
            if (!group->_interactable) return false;
            if (group->_ignoreParentGroups) break;
        }
    return true;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject* pObject) {
    for (const GameObject* o = pObject; o; o = o->parent())
        if (auto* group = o->GetComponent<CanvasGroup>(); group && group->enabled()) {
            if (!group->_blocksRaycasts) return false;
            if (group->_ignoreParentGroups) break;
        }
    return true;
}

}  // namespace Engine
