#pragma once
// What a player needs of its mixer: the asset, its "Master" group for the sources, the
// "Muted" and "Unmuted" snapshots, and the master volume as a blend of the two.
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class AudioMixer;
class AudioMixerGroup;
class AudioMixerSnapshot;
class AudioSource;
}  // namespace Engine

namespace Obrin::Core {

struct MixerLink {
    std::shared_ptr<Engine::AudioMixer> mixer;
    std::shared_ptr<Engine::AudioMixerGroup> master;
    std::vector<const Engine::AudioMixerSnapshot*> snapshots;  // "Muted", "Unmuted"; null when missing

    // Loads the mixer asset (see LoadMixerAsset); missing parts are logged as errors.
    static MixerLink Load(const std::string& pAssetPath);
};

// The weight of "Unmuted" for a master volume: any audible volume is at least 0.4 of the way.
float EffectiveWeight(float pVolume);

// Blends the mixer that pVia plays through to ("Muted", "Unmuted") with (1 - w, w) at once and
// keeps the weights in pWeights. Logged and skipped when pVia routes to no mixer.
void BlendMasterVolume(Engine::AudioSource* pVia,
                       const std::vector<const Engine::AudioMixerSnapshot*>& pSnapshots,
                       std::array<float, 2>& pWeights, float pVolume);

}  // namespace Obrin::Core
