/*
 * Forwards sound and music requests to AudioHelpers, adding the clip lookup where a clip is
 * needed. It also owns the one installed service, which is registered through SetSoundService as a
 * plain pointer.
 */
#include "app/audio/SoundService.h"

#include <memory>

#include "app/frame/ApplicationProxy.h"
#include "app/frame/Mediator.h"

namespace Obrin::QELWorld {

Engine::AudioSource* SoundService::PlaySound(const std::string& pName, BundleType pBundle, int pNumVariants,
                                             float pVolumeFactor, bool pLoop) {
    return AudioHelpers::PlaySound(_lookup, pName, pBundle, pNumVariants, pVolumeFactor, pLoop);
}

void SoundService::StopAllSound() { AudioHelpers::StopAllSound(); }

// Without an application proxy, null is passed for the playback parameters.
Core::Track* SoundService::PlayMusic(const std::string& pName, BundleType pBundle) {
    auto proxy = FindApplicationProxy();
    return AudioHelpers::PlayMusic(_lookup, pName, pBundle, proxy ? proxy->GetPlaybackParams(pName) : nullptr);
}

void SoundService::StopMusic(const Core::Track* pTrack, float pFadeOut) { AudioHelpers::StopMusic(pTrack, pFadeOut); }

namespace {
std::unique_ptr<SoundService> gInstalled;
}

// The new service is registered before the assignment to gInstalled destroys the old one, so the
// registered pointer never refers to a deleted service.
void InstallSoundService(AudioHelpers::ClipLookup pLookup) {
    auto service = std::make_unique<SoundService>(std::move(pLookup));
    SetSoundService(service.get());
    gInstalled = std::move(service);
}

// Unregisters first for the same reason, then deletes.
void UninstallSoundService() {
    SetSoundService(nullptr);
    gInstalled.reset();
}

}  // namespace Obrin::QELWorld
