/*
 * Looks up the mixer parts a player needs and turns a master volume into weights for two
 * snapshots. The snapshot order set in Load is the one BlendMasterVolume counts on.
 */
#include "app/audio/MixerLink.h"

#include "app/audio/AudioAssets.h"
#include "app/frame/RDebug.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

namespace Obrin::Core {

using QELWorld::RDebug;

MixerLink MixerLink::Load(const std::string& pAssetPath) {
    MixerLink link;
    link.mixer = LoadMixerAsset(pAssetPath);
    link.master = link.mixer->FindGroup("Master");
    if (!link.master)
        RDebug::LogError("Mixer '" + link.mixer->name() + "' has no group 'Master'", RDebug::GRAY,
                         RDebug::GRAY);
    // A missing snapshot is stored as null rather than skipped, so "Unmuted" stays at position 1,
    // where its weight is.
    for (const char* name : {"Muted", "Unmuted"}) {
        const Engine::AudioMixerSnapshot* snapshot = link.mixer->FindSnapshot(name);
        if (!snapshot)
            RDebug::LogError("Mixer '" + link.mixer->name() + "' has no snapshot '" + name + "'",
                             RDebug::GRAY, RDebug::GRAY);
        link.snapshots.push_back(snapshot);
    }
    return link;
}

// Volume 0.5 gives 0.5 * 0.6 + 0.4 = 0.7 and 1 gives 1, while 0 stays 0 and so is fully muted.
float EffectiveWeight(float pVolume) {
    return pVolume > 0 ? pVolume * 0.6f + 0.4f : pVolume;
}

void BlendMasterVolume(Engine::AudioSource* pVia,
                       const std::vector<const Engine::AudioMixerSnapshot*>& pSnapshots,
                       std::array<float, 2>& pWeights, float pVolume) {
    float weight = EffectiveWeight(pVolume);
    // For volume 0.5 this is {0.3, 0.7}; the two add up to 1.
    pWeights = {1 - weight, weight};
    Engine::AudioMixer* mixer =
        pVia && pVia->outputAudioMixerGroup() ? pVia->outputAudioMixerGroup()->audioMixer() : nullptr;
    if (!mixer) {
        RDebug::LogError("No audio mixer to set the volume on", RDebug::GRAY, RDebug::GRAY);
        return;
    }
    mixer->TransitionToSnapshots(pSnapshots, {pWeights[0], pWeights[1]}, 0);
}

}  // namespace Obrin::Core
