/*
 * Describes the network part of the app as a library named "net"; its two components enter the
 * shared component registry only when the stored callback is run.
 */
#include "app/net/NetLibrary.h"

#include "app/net/CachedImageManager.h"
#include "app/net/ConnectionManager.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary NetLibrary() {
    AppLibrary library;
    library.name = "net";
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        registry.Register<ConnectionManager>("ConnectionManager");
        registry.Register<CachedImageManager>("CachedImageManager");
    };
    return library;
}

}  // namespace Obrin::QELWorld
