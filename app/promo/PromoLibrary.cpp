#include "app/promo/PromoLibrary.h"

#include "app/promo/PromoManager.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary PromoLibrary() {
    AppLibrary library;
    library.name = "promo";
    library.registerComponents = [] { Engine::ComponentRegistry::Instance().Register<PromoManager>("PromoManager"); };
    return library;
}

}  // namespace Obrin::QELWorld
