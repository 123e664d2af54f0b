/*
 * Plays sound effects on a shared pool of sources. Playing by name takes the clip from the cache
 * or the loader and passes it to the clip overload, which asks GetSFXSource for a source, sets it
 * up and starts it. The pool holds weak handles, so loops over it skip sources that are gone.
 * Initialize comes first: it supplies the base path, the pool and the mixer group that
 * AddDynamicSource also uses.
 */
#include "app/audio/SFXManager.h"

#include "app/audio/AudioAssets.h"
#include "app/audio/AudioTrace.h"
#include "app/audio/MixerLink.h"
#include "app/frame/RDebug.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

namespace Obrin::Core {

using QELWorld::RDebug;

void SFXManager::Initialize(const std::string& pBasePath, const std::string& pSnapshotPath,
                            const std::vector<Engine::AudioSource*>& pSources) {
    _basePath = pBasePath;
    MixerLink link = MixerLink::Load(pSnapshotPath + SNAPSHOT_NAME);
    _mixer = link.mixer;
    _output = link.master;
    _snapshots = link.snapshots;
    _sharedSFXSources.clear();
    for (Engine::AudioSource* source : pSources) {
        source->SetOutputAudioMixerGroup(_output);
        _sharedSFXSources.emplace_back(source);
    }
}

// Gives the pool position that the trace reports, or -1. A null argument would match an empty
// handle, so AddDynamicSource tests for null first.
int SFXManager::IndexOf(const Engine::AudioSource* pSource) const {
    for (size_t i = 0; i < _sharedSFXSources.size(); ++i)
        if (_sharedSFXSources[i].Get() == pSource) return static_cast<int>(i);
    return -1;
}

// Takes the idle source nearest the end of the pool. If none is idle, it takes the one furthest
// into its clip: with times 1, 4 and 2 the second is reused and its sound is cut off. Null comes
// back only when no source is left.
Engine::AudioSource* SFXManager::GetSFXSource() {
    for (size_t i = _sharedSFXSources.size(); i-- > 0;)
        if (Engine::AudioSource* source = _sharedSFXSources[i].Get(); source && !source->isPlaying())
            return source;
    RDebug::LogWarning("Ran out of unused AudioSources. Consider increasing the count of shared sources.",
                       RDebug::GRAY, RDebug::GRAY);
    // Starts from the first live source, so the comparison below has something to read. With no
    // live source the loop's own null test keeps it from touching longest.
    Engine::AudioSource* longest = nullptr;
    for (auto& handle : _sharedSFXSources)
        if ((longest = handle.Get())) break;
    for (size_t i = _sharedSFXSources.size(); i-- > 0;)
        if (Engine::AudioSource* source = _sharedSFXSources[i].Get();
            source && source->time() > longest->time())
            longest = source;
    return longest;
}

Engine::AudioSource* SFXManager::Play(std::shared_ptr<Engine::AudioClip> pAudioClip, float pVolumeFactor,
                                      bool pLoop) {
    if (!pAudioClip) {
        RDebug::LogError("Sound effect without a clip; nothing plays", RDebug::GRAY, RDebug::GRAY);
        return nullptr;
    }
    Engine::AudioSource* source = GetSFXSource();
    if (!source) {
        RDebug::LogError("There are no effect sources to play '" + pAudioClip->name() + "' on", RDebug::GRAY,
                         RDebug::GRAY);
        return nullptr;
    }
    source->SetVolume(pVolumeFactor);
    // Copied now because the next line moves the clip away, and the trace still needs the name.
    std::string name = pAudioClip->name();
    source->SetClip(std::move(pAudioClip));
    // Set on each play because sources are shared, and the previous effect may have left this one
    // looping.
    source->SetLoop(pLoop);
    source->Play();
    TraceSource("play", name, IndexOf(source), pLoop);
    return source;
}

Engine::AudioSource* SFXManager::Play(const std::string& pFilename, float pVolumeFactor, bool pAndCache) {
    std::shared_ptr<Engine::AudioClip> clip;
    auto cached = _cache.find(pFilename);
    if (cached != _cache.end()) {
        clip = cached->second;
    } else {
        clip = LoadResourceClip(_basePath + pFilename);
        if (clip && pAndCache) _cache[pFilename] = clip;
    }
    if (!clip) return nullptr;  // the loader logged it
    return Play(std::move(clip), pVolumeFactor, false);
}

// A failed load adds no entry, so a later Preload or Play tries again.
void SFXManager::Preload(const std::string& pFilename) {
    if (_cache.count(pFilename)) {
        RDebug::Log("Attempted to preload " + pFilename + " but it is already cached", RDebug::GRAY,
                    RDebug::GRAY);
        return;
    }
    if (auto clip = LoadResourceClip(_basePath + pFilename)) _cache[pFilename] = std::move(clip);
}

// Sources without a clip are passed over, and only those actually playing are traced. With
// pAndDestroy, a clip is also removed from the cache under each name it was stored by.
void SFXManager::StopAll(bool pAndDestroy) {
    for (size_t i = 0; i < _sharedSFXSources.size(); ++i) {
        Engine::AudioSource* source = _sharedSFXSources[i].Get();
        if (!source || !source->clip()) continue;
        if (source->isPlaying()) TraceSource("stop", source->clip()->name(), static_cast<int>(i));
        source->Stop();
        if (!pAndDestroy) continue;
        // A destroyed clip is gone for everyone, the cache included.
        for (auto it = _cache.begin(); it != _cache.end();)
            it = it->second == source->clip() ? _cache.erase(it) : std::next(it);
        // Done last, because the loop above finds the cache entries by comparing them with
        // source->clip().
        source->SetClip(nullptr);
    }
}

// Sets the level of the whole mixer, apart from the volume factor that Play puts on a single
// source. The mixer is found through the first source in the pool.
void SFXManager::SetVolume(float pVolume) {
    _baseVolume = pVolume;
    Engine::AudioSource* first = _sharedSFXSources.empty() ? nullptr : _sharedSFXSources.front().Get();
    BlendMasterVolume(first, _snapshots, ONE_WEIGHT, pVolume);
}

void SFXManager::AddDynamicSource(Engine::AudioSource* pSource) {
    if (!pSource || IndexOf(pSource) >= 0) return;
    pSource->SetOutputAudioMixerGroup(_output);
    // Added at the end, so existing sources keep their index in the trace. GetSFXSource searches
    // from the back and therefore tries this one first.
    _sharedSFXSources.emplace_back(pSource);
}

void SFXManager::RemoveFromCache(const std::string& pFilename) {
    if (_cache.erase(pFilename) == 0)
        RDebug::Log(pFilename + " was not found in the cache", RDebug::GRAY, RDebug::GRAY);
}

// Sources are stopped and let go of their clips before the cache is emptied, including clips that
// were never cached.
void SFXManager::DestroyCache() {
    for (auto& handle : _sharedSFXSources)
        if (Engine::AudioSource* source = handle.Get()) {
            source->Stop();
            source->SetClip(nullptr);
        }
    _cache = {};
}

}  // namespace Obrin::Core
