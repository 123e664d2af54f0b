#include "app/hud/HudLibrary.h"

#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary HudLibrary() {
    AppLibrary library;
    library.name = "hud";
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        (void)registry;
    };
    return library;
}

}  // namespace Obrin::QELWorld
