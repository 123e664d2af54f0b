#pragma once
// The presenters' sound, played by the audio manager's players with clips from a lookup that the
// composing layer supplies (the asset manager), installed for the base presenter.
#include "app/audio/AudioHelpers.h"
#include "app/frame/PresenterServices.h"

namespace Obrin::QELWorld {

class SoundService : public ISoundService {
public:
    explicit SoundService(AudioHelpers::ClipLookup pLookup) : _lookup(std::move(pLookup)) {}

    Engine::AudioSource* PlaySound(const std::string& pName, BundleType pBundle, int pNumVariants,
                                   float pVolumeFactor, bool pLoop) override;
    void StopAllSound() override;
    // With the application proxy's shared playback parameters for the piece.
    Core::Track* PlayMusic(const std::string& pName, BundleType pBundle) override;
    void StopMusic(const Core::Track* pTrack, float pFadeOut) override;

private:
    AudioHelpers::ClipLookup _lookup;
};

// Installs one service over pLookup for the base presenter (replacing an earlier one); the
// uninstall leaves the presenter's sound helpers doing nothing.
void InstallSoundService(AudioHelpers::ClipLookup pLookup);
void UninstallSoundService();

}  // namespace Obrin::QELWorld
