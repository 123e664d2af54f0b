/*
 * Adds the full registration's component types to the shared registry; the account library's
 * registerComponents callback calls it.
 */
#include "app/account/FullRegRegistration.h"

#include "app/account/PopupDateSelection.h"
#include "app/account/PopupFullReg.h"
#include "app/account/RegisterPage.h"
#include "app/account/ScrollingSelector.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

void RegisterFullRegComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    // Templates refer to a type by this string, so changing one means changing the templates that
    // use it.
    registry.Register<PopupFullReg>("PopupFullReg");
    registry.Register<RegisterPage>("RegisterPage");
    registry.Register<PopupDateSelection>("PopupDateSelection");
    registry.Register<ScrollingSelector>("ScrollingSelector");
}

}  // namespace Obrin::QELWorld
