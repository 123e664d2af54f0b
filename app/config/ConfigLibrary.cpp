/*
 * Describes the "config" library as a name and three callbacks. Building it declares and registers
 * nothing; the settings, the popup component and the token class are added when the holder of the
 * returned AppLibrary runs each callback.
 */
#include "app/config/ConfigLibrary.h"

#include "app/config/ForcedUpdateTokenBody.h"
#include "app/config/PopupForcedUpdate.h"
#include "app/frame/TokenClasses.h"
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
    library.registerTokenClasses = [] {
        // Both fields are read before Ok() is asked, so the check comes after the last read. If it
        // fails, no token body is made; otherwise a field without a value becomes an empty version
        // or false.
        TokenClasses::Register("ForcedUpdateTokenBody", [](TokenFields& pFields) -> std::shared_ptr<Mvc::Object> {
            auto version = pFields.Text("newVersion");
            auto forced = pFields.Bool("forceUpdate");
            if (!pFields.Ok()) return nullptr;
            return std::make_shared<ForcedUpdateTokenBody>(version.value_or(""), forced.value_or(false));
        });
    };
    return library;
}

}  // namespace Obrin::QELWorld
