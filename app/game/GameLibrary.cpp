#include "app/game/GameLibrary.h"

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
        registry.Register<ViewTokenToss>("ViewTokenToss");
        registry.Register<Cauldron>("Cauldron");
        registry.Register<PopupGameInfo>("PopupGameInfo");
        registry.Register<GameProgressDot>("GameProgressDot");
        registry.Register<PopupTokenFtux>("PopupTokenFtux");
        registry.Register<PowerMeter>("PowerMeter");
        registry.Register<Token>("Token");
    };
    return library;
}

}  // namespace Obrin::QELWorld
