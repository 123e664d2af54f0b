#include "app/config/ConfigLibrary.h"

#include "app/config/PopupForcedUpdate.h"
#include "engine/core/Settings.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary ConfigLibrary() {
    AppLibrary library;
    library.name = "config";
    library.declareSettings = [] {
        using K = Engine::Settings::Kind;
        auto& s = Engine::Settings::Instance();
        s.Declare("appSettings.configURL", K::Text, "base address of the remote configuration (ends in /)");
        s.Declare("appSettings.buildVersionString", K::Text, "the app's version text");
        s.Declare("forcedUpdate.storeUrl", K::Text, "the store page the update button opens");
        s.Declare("app.developmentBuild", K::Bool, "a development build (a forced update may be put off)");
    };
    library.registerComponents = [] {
        Engine::ComponentRegistry::Instance().Register<PopupForcedUpdate>("PopupForcedUpdate");
    };
    return library;
}

}  // namespace Obrin::QELWorld
