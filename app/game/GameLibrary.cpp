#include "app/game/GameLibrary.h"

#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary GameLibrary() {
    AppLibrary library;
    library.name = "game";
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        (void)registry;
    };
    return library;
}

}  // namespace Obrin::QELWorld
