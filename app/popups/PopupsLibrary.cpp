/*
 * Describes the popups library as a name and two callbacks, one for its setting and one for its
 * components. Nothing is declared or registered until the callbacks are run.
 */
#include "app/popups/PopupsLibrary.h"

#include "app/popups/Popup.h"
#include "app/popups/PopupBlackout.h"
#include "app/popups/PopupLoading.h"
#include "app/popups/PopupManager.h"
#include "app/popups/PopupModal.h"
#include "engine/core/Settings.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary PopupsLibrary() {
    AppLibrary library;
    library.name = "popups";
    // Neither callback captures anything, so both stay valid after the local library is returned.
    library.declareSettings = [] {
        Engine::Settings::Instance().Declare("popupManager.debug", Engine::Settings::Kind::Bool,
                                             "write the popup manager's debug lines");
    };
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        // The string is the key the type is registered under; changing it changes the name a
        // lookup must use.
        registry.Register<PopupManager>("PopupManager");
        registry.Register<PopupBlackout>("PopupBlackout");
        registry.Register<Popup>("Popup");
        registry.Register<PopupModal>("PopupModal");
        registry.Register<PopupLoading>("PopupLoading");
    };
    return library;
}

}  // namespace Obrin::QELWorld
