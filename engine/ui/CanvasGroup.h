#pragma once
// Opacity and input switches for a whole subtree; children inherit them.
#include "engine/core/GameObject.h"
#include "engine/core/Props.h"

namespace Engine {

class CanvasGroup : public Component {
public:
    float alpha() const { return _alpha; }
    void SetAlpha(float pAlpha);
    bool interactable() const { return _interactable; }
    // Marks the scene changed: what the switches above an object allow is kept until then.
    void SetInteractable(bool pInteractable) { GameObject::SetDrawn(_interactable, pInteractable); }
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool pBlocks) { _blocksRaycasts = pBlocks; }
    bool ignoreParentGroups() const { return _ignoreParentGroups; }

    bool Configure(const Props& pProps, std::string* pError) override;

    // The combined effect of every group above and on pObject.
    static float EffectiveAlpha(const GameObject* pObject);
    static bool EffectiveInteractable(const GameObject* pObject);
    static bool EffectiveBlocksRaycasts(const GameObject* pObject);

private:
    float _alpha = 1;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

}  // namespace Engine
