/*
 * Packs the sweepstakes and chest popups into a library record; nothing is registered until its
 * registerComponents callback runs, and that callback also installs the promotions host.
 */
#include "app/sweeps/SweepsLibrary.h"

#include "app/sweeps/PopupChestUnlock.h"
#include "app/sweeps/PopupEntryFlow.h"
#include "app/sweeps/PopupPromoHost.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary SweepsLibrary() {
    AppLibrary library;
    library.name = "sweeps";
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        registry.Register<PopupEntryFlow>("PopupEntryFlow");
        registry.Register<PopupChestUnlock>("PopupChestUnlock");
        RegisterPopupPromo(registry);
    };
    return library;
}

}  // namespace Obrin::QELWorld
