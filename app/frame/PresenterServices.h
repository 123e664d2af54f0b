#pragma once
// What the base presenter needs of the layers above the frame (sound and clips), reached through
// an interface that those layers install at start-up, so that the frame includes none of them.
// Views, popups and analytics are reached through notifications instead.
#include <string>

#include "app/frame/FrameworkEnums.h"

namespace Engine {
class AudioSource;
}
namespace Obrin::Core {
struct Track;
}

namespace Obrin::QELWorld {

class ISoundService {
public:
    virtual ~ISoundService() = default;
    virtual Engine::AudioSource* PlaySound(const std::string& pName, BundleType pBundle, int pNumVariants,
                                           float pVolumeFactor, bool pLoop) = 0;
    virtual void StopAllSound() = 0;
    virtual Core::Track* PlayMusic(const std::string& pName, BundleType pBundle) = 0;
    virtual void StopMusic(const Core::Track* pTrack, float pFadeOut) = 0;
};

// The installed service, or null before start-up installed one (the presenter's sound helpers
// then do nothing). The caller keeps the service alive while it is installed.
ISoundService* GetSoundService();
void SetSoundService(ISoundService* pService);

}  // namespace Obrin::QELWorld
