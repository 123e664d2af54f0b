/*
 * Looks up clips by name and hands them to the effects or music player of the live AudioManager.
 * The caller supplies the lookup, so nothing here depends on the asset manager. Each helper
 * fetches the player anew, because it is null before the manager exists and after it is gone. The
 * play helpers log such a gap and return null, while the stop helpers quietly do nothing.
 */
#include "app/audio/AudioHelpers.h"

#include <cmath>
#include <limits>

#include "app/audio/AudioManager.h"
#include "app/frame/PlaybackParams.h"
#include "app/audio/Track.h"
#include "app/frame/RDebug.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Random.h"

namespace Obrin::QELWorld::AudioHelpers {

namespace {

std::shared_ptr<Engine::AudioClip> Find(const ClipLookup& pLookup, const std::string& pName,
                                        BundleType pBundle) {
    // An empty lookup function would throw when called, so it is treated like a clip that was not
    // found.
    std::shared_ptr<Engine::AudioClip> clip = pLookup ? pLookup(pName, pBundle) : nullptr;
    if (!clip)
        RDebug::LogError("No audio clip '" + pName + "' in the " + FrameworkEnums::Name(pBundle) +
                             " bundle; nothing plays",
                         RDebug::GRAY, RDebug::GRAY);
    return clip;
}

}  // namespace

std::string VariantName(const std::string& pName, int pNumVariants) {
    // With 3 variants "click" becomes "click0", "click1" or "click2"; with 1 or fewer it stays
    // "click".
    return pNumVariants > 1 ? pName + std::to_string(Engine::Random::Range(0, pNumVariants)) : pName;
}

Engine::AudioSource* PlaySound(const ClipLookup& pLookup, const std::string& pName, BundleType pBundle,
                               int pNumVariants, float pVolumeFactor, bool pLoop) {
    Core::SFXManager* sfx = Core::AudioManager::SFX();
    if (!sfx) {
        RDebug::LogError("There is no audio manager to play '" + pName + "'", RDebug::GRAY, RDebug::GRAY);
        return nullptr;
    }
    // The variant is drawn before the lookup, so if the drawn one is missing, nothing plays and no
    // other is tried.
    std::string name = VariantName(pName, pNumVariants);
    auto clip = Find(pLookup, name, pBundle);
    return clip ? sfx->Play(std::move(clip), pVolumeFactor, pLoop) : nullptr;
}

void StopAllSound() {
    if (Core::SFXManager* sfx = Core::AudioManager::SFX()) sfx->StopAll(false);
}

Core::Track* PlayMusic(const ClipLookup& pLookup, const std::string& pName, BundleType pBundle,
                       const std::shared_ptr<Core::PlaybackParams>& pParams) {
    Core::BGMManager* bgm = Core::AudioManager::BGM();
    if (!bgm || !pParams) {
        RDebug::LogError(std::string(bgm ? "No playback parameters" : "There is no audio manager") +
                             " to play '" + pName + "'",
                         RDebug::GRAY, RDebug::GRAY);
        return nullptr;
    }
    auto clip = Find(pLookup, pName, pBundle);
    if (!clip) return nullptr;
    // Set only once the clip is found, since the parameters are shared with the caller: a failed
    // call leaves them as they were.
    pParams->filename = pName;
    return bgm->Play(std::move(clip), *pParams);
}

void StopMusic(const Core::Track* pTrack, float pFadeOut) {
    Core::BGMManager* bgm = Core::AudioManager::BGM();
    if (!bgm || !pTrack) return;
    // Only a fade of practically 0 stops at once. A fade of 0.5 takes the other branch, and so
    // does a negative one, because the absolute value is compared.
    if (std::fabs(pFadeOut) <= std::numeric_limits<float>::epsilon())
        bgm->Stop(pTrack->index);
    else
        bgm->Pause(pTrack->index, pFadeOut, true, nullptr);
}

}  // namespace Obrin::QELWorld::AudioHelpers
