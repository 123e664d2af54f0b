/*
 * Packs the debug menu into an AppLibrary: a name and two callbacks, one declaring the menu's
 * settings and one registering its component. Nothing is declared or registered until the
 * callbacks are run.
 */
#include "app/debug/DebugLibrary.h"

#include "app/debug/DebugMenu.h"
#include "engine/core/Settings.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary DebugLibrary() {
    AppLibrary library;
    library.name = "debug";
    library.declareSettings = [] {
        using K = Engine::Settings::Kind;
        auto& s = Engine::Settings::Instance();
        // Units are matched to networks by position, so they must follow the order of the table in
        // DebugMenu.cpp; a list of another length is ignored.
        s.Declare(DebugMenu::AD_UNITS_SETTING, K::Text,
                  "the debug menu's six test ad units, comma-separated, one per ad network");
        s.Declare(DebugMenu::PROMO_HOST_SETTING, K::Text,
                  "the debug menu's test promotion host: its links are this + /100/promo?promo-key=KEY");
        s.Declare(DebugMenu::MEMBER_TOKEN_SETTING, K::Text,
                  "the member token (a UUID) of the debug menu's auto-login link");
        s.Declare(DebugMenu::EMAIL_HASH_SETTING, K::Text,
                  "the e-mail hash (64 hex digits) of the debug menu's auto-login link");
    };
    library.registerComponents = [] {
        Engine::ComponentRegistry::Instance().Register<DebugMenu>("DebugMenu");
    };
    return library;
}

}  // namespace Obrin::QELWorld
