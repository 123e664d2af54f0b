#pragma once
// The effects player: a fixed pool of shared sources that any effect may take, the longest
// playing one when all are busy, and a master effects volume applied through the mixer's snapshots.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Weak.h"

namespace Engine {
class AudioClip;
class AudioMixer;
class AudioMixerGroup;
class AudioMixerSnapshot;
class AudioSource;
}  // namespace Engine

namespace Obrin::Core {

class SFXManager {
public:
    static constexpr const char* SNAPSHOT_NAME = "SoundEffects";
    // The last snapshot weights given to the mixer ("Muted", "Unmuted").
    static inline std::array<float, 2> ONE_WEIGHT = {1, 0};

    // Loads the mixer asset pSnapshotPath + SNAPSHOT_NAME, routes the sources to its "Master"
    // group and keeps them, in order, as the pool.
    void Initialize(const std::string& pBasePath, const std::string& pSnapshotPath,
                    const std::vector<Engine::AudioSource*>& pSources);

    // Plays the clip on a pool source and returns it; null (logged) without a clip.
    Engine::AudioSource* Play(std::shared_ptr<Engine::AudioClip> pAudioClip, float pVolumeFactor = 1,
                              bool pLoop = false);
    // The clip from the cache or loaded from the base path, not looping.
    Engine::AudioSource* Play(const std::string& pFilename, float pVolumeFactor = 1, bool pAndCache = false);
    void Preload(const std::string& pFilename);
    void StopAll(bool pAndDestroy = false);

    void SetVolume(float pVolume);
    float GetVolume() const { return _baseVolume; }

    void AddDynamicSource(Engine::AudioSource* pSource);
    void RemoveFromCache(const std::string& pFilename);
    void DestroyCache();

    // The pool in order; a dynamic source that was destroyed shows as an empty handle.
    const std::vector<Engine::Weak<Engine::AudioSource>>& Sources() const { return _sharedSFXSources; }
    bool IsCached(const std::string& pFilename) const { return _cache.count(pFilename) != 0; }

private:
    Engine::AudioSource* GetSFXSource();
    int IndexOf(const Engine::AudioSource* pSource) const;

    std::map<std::string, std::shared_ptr<Engine::AudioClip>> _cache;
    std::vector<Engine::Weak<Engine::AudioSource>> _sharedSFXSources;
    std::vector<const Engine::AudioMixerSnapshot*> _snapshots;  // "Muted", "Unmuted"
    std::shared_ptr<Engine::AudioMixer> _mixer;
    std::shared_ptr<Engine::AudioMixerGroup> _output;
    std::string _basePath;
    float _baseVolume = 1;
};

}  // namespace Obrin::Core
