#include "app/world/WorldLibrary.h"

#include "app/world/DestinationNode.h"
#include "app/world/LockAnimationController.h"
#include "app/world/WorldContainer.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary WorldLibrary() {
    AppLibrary library;
    library.name = "world";
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        registry.Register<DestinationNode>("DestinationNode");
        registry.Register<LockAnimationController>("LockAnimationController");
        registry.Register<WorldContainer>("WorldContainer");
    };
    return library;
}

}  // namespace Obrin::QELWorld
