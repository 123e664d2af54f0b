/*
 * Makes Animator available to a component registry under the template name "Animator".
 */
#include "engine/anim/AnimComponents.h"

#include "engine/anim/Animator.h"
#include "engine/layout/ComponentRegistry.h"

namespace Engine {

void RegisterAnimComponents(ComponentRegistry& pRegistry) { pRegistry.Register<Animator>("Animator"); }

}  // namespace Engine
