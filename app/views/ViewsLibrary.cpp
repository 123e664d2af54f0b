/*
 * Fills in the record that plugs the views into the application: a name and three callbacks that
 * are stored here and do their work when the record's user invokes them.
 */
#include "app/views/ViewsLibrary.h"

#include "app/views/InterstitialOverlay.h"
#include "app/views/View.h"
#include "app/views/ViewManager.h"
#include "engine/core/Settings.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary ViewsLibrary() {
    AppLibrary library;
    library.name = "views";
    library.declareSettings = [] {
        Engine::Settings::Instance().Declare("viewManager.debug", Engine::Settings::Kind::Bool,
                                             "write the view manager's debug lines");
    };
    // The function itself is stored, not its result, so nothing is reset until endRun is called.
    library.endRun = ViewManager::ResetStatics;
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        registry.Register<ViewManager>("ViewManager");
        registry.Register<View>("View");
        registry.Register<InterstitialOverlay>("InterstitialOverlay");
    };
    return library;
}

}  // namespace Obrin::QELWorld
