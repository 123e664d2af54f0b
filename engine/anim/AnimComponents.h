#pragma once
// Registers the animation component types under their template names. The UI module sits below
// this one and cannot name them, so whoever registers the UI types registers these beside them.
namespace Engine {

class ComponentRegistry;

// Animator.
void RegisterAnimComponents(ComponentRegistry& pRegistry);

}  // namespace Engine
