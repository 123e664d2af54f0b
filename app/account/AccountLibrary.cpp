#include "app/account/AccountLibrary.h"

#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary AccountLibrary() {
    AppLibrary library;
    library.name = "account";
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        (void)registry;
    };
    return library;
}

}  // namespace Obrin::QELWorld
