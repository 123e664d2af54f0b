/*
 * Enters the popup manager, the blackout and the popup classes in the shared component registry.
 * Each string is the key by which a template names the class, so a changed string needs the same
 * change in the templates.
 */
#include "app/popups/PopupComponents.h"

#include "app/config/PopupForcedUpdate.h"
#include "app/popups/Popup.h"
#include "app/popups/PopupBlackout.h"
#include "app/popups/PopupLoading.h"
#include "app/popups/PopupManager.h"
#include "app/popups/PopupModal.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

void RegisterPopupComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<PopupManager>("PopupManager");
    registry.Register<PopupBlackout>("PopupBlackout");
    registry.Register<Popup>("Popup");
    registry.Register<PopupModal>("PopupModal");
    registry.Register<PopupLoading>("PopupLoading");
    registry.Register<PopupForcedUpdate>("PopupForcedUpdate");
}

}  // namespace Obrin::QELWorld
