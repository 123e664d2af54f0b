/*
 * Describes the token toss game as a library: a name and two callbacks that register its classes.
 * Building the library registers nothing by itself; that happens when the callbacks are called.
 */
#include "app/game/GameLibrary.h"

#include "app/frame/TokenClasses.h"
#include "app/game/Cauldron.h"
#include "app/game/GameProgressDot.h"
#include "app/game/PopupGameInfo.h"
#include "app/game/PopupTokenFtux.h"
#include "app/game/PowerMeter.h"
#include "app/game/Token.h"
#include "app/game/ViewTokenToss.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary GameLibrary() {
    AppLibrary library;
    library.name = "game";
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        (void)registry;
        // The string is the key a class is registered under, so renaming a class must leave its
        // string alone unless the users of the key change too.
        registry.Register<ViewTokenToss>("ViewTokenToss");
        registry.Register<Cauldron>("Cauldron");
        registry.Register<PopupGameInfo>("PopupGameInfo");
        registry.Register<GameProgressDot>("GameProgressDot");
        registry.Register<PopupTokenFtux>("PopupTokenFtux");
        registry.Register<PowerMeter>("PowerMeter");
        registry.Register<Token>("Token");
    };
    library.registerTokenClasses = [] {
        // The tutorial card's request body, so that scripts can show the card of any world.
        TokenClasses::Register("PopupFtuxToken", [](TokenFields& pFields) -> std::shared_ptr<Mvc::Object> {
            auto world = pFields.Number("World");
            // Tested before the number is used, so a failed read yields null instead of a token
            // for world 0. An absent number that passes this test does give world 0.
            if (!pFields.Ok()) return nullptr;
            return std::make_shared<PopupFtuxToken>(static_cast<int>(world.value_or(0)));
        });
    };
    return library;
}

}  // namespace Obrin::QELWorld
