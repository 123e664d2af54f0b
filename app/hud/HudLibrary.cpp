/*
 * Describes the header's part of the app as a library record: its name, a step that declares
 * settings and a step that registers the component classes under their names.
 */
#include "app/hud/HudLibrary.h"

#include "app/hud/DropdownController.h"
#include "app/hud/HamburgerMenuController.h"
#include "app/hud/PersistentHUD.h"
#include "app/hud/TrustArcManager.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary HudLibrary() {
    AppLibrary library;
    library.name = "hud";
    // Both steps are only stored here; nothing is declared or registered until they are called.
    library.declareSettings = [] {
        TrustArcManager::DeclareSettings();
    };
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        registry.Register<PersistentHUD>("PersistentHUD");
        registry.Register<DropdownController>("DropdownController");
        registry.Register<HamburgerMenuController>("HamburgerMenuController");
        (void)registry;
    };
    return library;
}

}  // namespace Obrin::QELWorld
