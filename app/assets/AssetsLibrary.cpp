/*
 * Describes the asset commands as a library record.
 */
#include "app/assets/AssetsLibrary.h"

#include "app/assets/LoadAssetBundleCommand.h"
#include "app/assets/LoadAssetBundlesCommandSequence.h"
#include "app/frame/Notifications.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {

AppLibrary AssetsLibrary() {
    AppLibrary library;
    library.name = "assets";
    library.registerCommands = [] {
        auto& facade = Mvc::Facade::Instance();
        // Runs only when the holder of the record calls registerCommands; until then neither
        // notification name is bound to its command here.
        facade.RegisterCommand<LoadAssetBundleCommand>(Commands::LOAD_ASSET_BUNDLE);
        facade.RegisterCommand<LoadAssetBundlesCommandSequence>(Commands::LOAD_ASSET_BUNDLES_SEQ);
    };
    return library;
}

}  // namespace Obrin::QELWorld
