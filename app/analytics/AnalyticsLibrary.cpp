#include "app/analytics/AnalyticsLibrary.h"

#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary AnalyticsLibrary() {
    AppLibrary library;
    library.name = "analytics";
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        (void)registry;
    };
    return library;
}

}  // namespace Obrin::QELWorld
