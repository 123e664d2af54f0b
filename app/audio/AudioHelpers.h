#pragma once
// What the base mediator's sound helpers do, so that the mediator only forwards: effects and
// music by name from a bundle, played on the audio manager's players.
#include <functional>
#include <memory>
#include <string>

#include "app/frame/FrameworkEnums.h"

namespace Engine {
class AudioClip;
class AudioSource;
}  // namespace Engine

namespace Obrin::Core {
class PlaybackParams;
struct Track;
}  // namespace Obrin::Core

namespace Obrin::QELWorld::AudioHelpers {

// Finds a clip by name in a bundle (the asset manager's GetAudioClip); null when there is none.
using ClipLookup =
    std::function<std::shared_ptr<Engine::AudioClip>(const std::string& pName, BundleType pBundle)>;

// pName with a random variant number in [0, pNumVariants) appended when pNumVariants is 2 or more.
std::string VariantName(const std::string& pName, int pNumVariants);

// The effect pName (or a random variant of it) from pBundle on the effects player; the source
// that plays it, or null (logged) when the clip or the player is missing.
Engine::AudioSource* PlaySound(const ClipLookup& pLookup, const std::string& pName, BundleType pBundle,
                               int pNumVariants, float pVolumeFactor, bool pLoop);
// Stops every effect, keeping the player's cache.
void StopAllSound();
// The music pName from pBundle on the music player with the shared parameters, whose filename
// becomes pName; the track, or null (logged) when the clip, the parameters or the player is missing.
Core::Track* PlayMusic(const ClipLookup& pLookup, const std::string& pName, BundleType pBundle,
                       const std::shared_ptr<Core::PlaybackParams>& pParams);
// Stops the track at once when pFadeOut is 0, otherwise fades it out over pFadeOut seconds and rewinds it.
void StopMusic(const Core::Track* pTrack, float pFadeOut);

}  // namespace Obrin::QELWorld::AudioHelpers
