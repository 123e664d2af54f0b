/*
 * Returns a library record whose callback enters three display components in the engine's registry
 * under their names; nothing is registered until that callback is called.
 */
#include "app/ui/UiLibrary.h"

#include "app/ui/LoadingSpinner.h"
#include "app/ui/RectSafeAreaClamp.h"
#include "app/ui/VerticalSortControl.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary UiLibrary() {
    AppLibrary library;
    library.name = "ui";
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        registry.Register<RectSafeAreaClamp>("RectSafeAreaClamp");
        registry.Register<LoadingSpinner>("LoadingSpinner");
        registry.Register<VerticalSortControl>("VerticalSortControl");
    };
    return library;
}

}  // namespace Obrin::QELWorld
