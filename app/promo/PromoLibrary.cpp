/*
 * Describes the promotions library as a name and two callbacks; the setting and the component are
 * registered only when these are run.
 */
#include "app/promo/PromoLibrary.h"

#include "app/promo/PromoManager.h"
#include "engine/core/Settings.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary PromoLibrary() {
    AppLibrary library;
    library.name = "promo";
    library.declareSettings = [] {
        // The key is PromoManager's own constant, so the two cannot drift apart.
        Engine::Settings::Instance().Declare(
            PromoManager::WEB_DOMAIN_KEY, Engine::Settings::Kind::Text,
            "the operator's web domain in launch links (default: the API base's host)");
    };
    library.registerComponents = [] {
        Engine::ComponentRegistry::Instance().Register<PromoManager>("PromoManager");
    };
    return library;
}

}  // namespace Obrin::QELWorld
