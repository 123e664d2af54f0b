#include "app/hud/HudLibrary.h"

#include "app/hud/DropdownController.h"
#include "app/hud/PersistentHUD.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary HudLibrary() {
    AppLibrary library;
    library.name = "hud";
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        registry.Register<PersistentHUD>("PersistentHUD");
        registry.Register<DropdownController>("DropdownController");
        (void)registry;
    };
    return library;
}

}  // namespace Obrin::QELWorld
