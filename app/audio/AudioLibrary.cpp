/*
 * Describes the audio library to the app: a name and a callback that registers the components
 * under the names templates use. Nothing is registered until that callback runs.
 */
#include "app/audio/AudioLibrary.h"

#include "app/audio/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary AudioLibrary() {
    AppLibrary library;
    library.name = "audio";
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        registry.Register<Core::AudioManager>("AudioManager");
        registry.Register<Engine::AudioSource>("AudioSource");
    };
    return library;
}

}  // namespace Obrin::QELWorld
