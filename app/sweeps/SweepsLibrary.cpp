#include "app/sweeps/SweepsLibrary.h"

#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary SweepsLibrary() {
    AppLibrary library;
    library.name = "sweeps";
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        (void)registry;
    };
    return library;
}

}  // namespace Obrin::QELWorld
