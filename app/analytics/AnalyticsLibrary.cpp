/*
 * Packs the analytics part of the app into a record of two callbacks, one declaring settings and
 * one registering components. Building the record runs neither; that is left to whoever receives
 * it.
 */
#include "app/analytics/AnalyticsLibrary.h"

#include "app/analytics/AnalyticsManager.h"
#include "app/analytics/AttributionManager.h"
#include "engine/core/Settings.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary AnalyticsLibrary() {
    AppLibrary library;
    library.name = "analytics";
    // The callbacks capture nothing, so they stay valid after this function returns.
    library.declareSettings = [] {
        auto& settings = Engine::Settings::Instance();
        settings.Declare(AttributionManager::DEV_KEY_SETTING, Engine::Settings::Kind::Text,
                         "the attribution service's developer key (22 letters and digits)");
        settings.Declare(AttributionManager::APP_ID_SETTING, Engine::Settings::Kind::Text,
                         "the app's store identifier for the attribution service");
    };
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        // The text is the key the component type is registered under.
        registry.Register<AnalyticsManager>("AnalyticsManager");
        registry.Register<AttributionManager>("AttributionManager");
    };
    return library;
}

}  // namespace Obrin::QELWorld
