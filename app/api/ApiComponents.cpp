/*
 * Enters three component classes in the engine's registry under fixed text names; scenes find them
 * by that text, so a name changed here must change there too.
 */
#include "app/api/ApiComponents.h"

#include "app/net/CachedImageManager.h"
#include "app/net/ConnectionManager.h"
#include "app/promo/PromoManager.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

void RegisterApiComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<ConnectionManager>("ConnectionManager");
    registry.Register<CachedImageManager>("CachedImageManager");
    registry.Register<PromoManager>("PromoManager");
}

}  // namespace Obrin::QELWorld
