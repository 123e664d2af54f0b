#pragma once
// The music player: a few looping tracks, each with one clip at a time and a volume fade
// advanced once per frame, and a master music volume applied through the mixer's snapshots.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/PlaybackParams.h"
#include "app/audio/Track.h"

namespace Engine {
class AudioClip;
class AudioMixer;
class AudioMixerSnapshot;
class AudioSource;
}  // namespace Engine

namespace Obrin::Core {

class BGMManager {
public:
    static constexpr const char* SNAPSHOT_LOCATION = "BackgroundMusic";
    // The last snapshot weights given to the mixer ("Muted", "Unmuted").
    static inline std::array<float, 2> ONE_WEIGHT = {1, 0};

    // Loads the mixer asset pSnapshotPath + SNAPSHOT_LOCATION, routes the sources to its
    // "Master" group, makes them loop and gives each a track.
    void Initialize(const std::string& pBasePath, const std::string& pSnapshotPath,
                    const std::vector<Engine::AudioSource*>& pSources);

    Track* Play(int pTrackIndex, const std::string& pFilename);
    // Puts the clip named by pParams on its track (cached, or loaded from the base path) when the
    // track holds another, applies the parameters and starts the source if it is not playing.
    // Null (logged) when the track or the clip does not exist.
    Track* Play(const PlaybackParams& pParams);
    Track* Play(std::shared_ptr<Engine::AudioClip> pClip, const PlaybackParams& pParams);
    void SetParams(const PlaybackParams& pParams);
    void FadeTo(PlaybackParams& pParams, float pVolume, float pDuration,
                std::function<void()> pCallback = {});
    void FadeTo(int pTrackIndex, float pVolume, float pDuration, std::function<void()> pCallback = {});
    // With a duration the track fades to silence and keeps running; without, it stops (rewinding)
    // or pauses. The position to resume from is kept either way (0 when rewinding).
    void Pause(int pIndex, float pDuration = 0, bool pAndRewind = false,
               std::function<void()> pCallback = {});
    void Stop(int pIndex);
    void Resume(int pIndex, float pDuration = 0, float pVolume = 1, std::function<void()> pCallback = {});
    void Preload(int pTrackIndex, const std::string& pFilename, bool pAndCache = false);

    float GetPlayhead(int pIndex);
    bool SetPlayhead(int pIndex, float pTime);
    float AdjustBgmPlayhead(int pIndex, float pAmt);
    float GetDuration(int pIndex);
    void SetTrackVolume(int pIndex, float pVolume);
    float GetTrackVolume(int pIndex);
    bool IsPlaying(int pIndex);

    void SetBaseVolume(float pVolume);
    float GetBaseVolume() const { return _baseVolume; }

    void RemoveFromCache(const std::string& pFilename);
    void DestroyCache();
    void DestroyFadeTweens();
    // Moves every running fade on by pTimeStep seconds.
    void UpdateTweens(float pTimeStep);

    Track* GetTrack(int pIndex);
    int TrackCount() const { return static_cast<int>(_tracks.size()); }
    const std::vector<int>& ActiveTweenIndeces() const { return _activeTweenIndeces; }
    bool IsCached(const std::string& pFilename) const { return _cache.count(pFilename) != 0; }

private:
    // The track and its source, or null with an error naming pWhat.
    Track* Usable(int pIndex, const char* pWhat);
    std::shared_ptr<Engine::AudioClip> ClipFor(const std::string& pFilename, bool pAndCache);
    void PutClip(Track& pTrack, std::shared_ptr<Engine::AudioClip> pClip, const std::string& pName);
    void StartFade(Track& pTrack, float pTo, float pDuration, std::function<void()> pCallback);
    void EndFade(int pIndex);
    Track* Start(Track& pTrack, const PlaybackParams& pParams, bool pClipChanged);

    std::vector<Track> _tracks;
    std::vector<int> _activeTweenIndeces;
    std::map<std::string, std::shared_ptr<Engine::AudioClip>> _cache;
    float _baseVolume = 1;
    std::string _basePath;
    std::shared_ptr<Engine::AudioMixer> _mixer;
    std::vector<const Engine::AudioMixerSnapshot*> _snapshots;  // "Muted", "Unmuted"
};

}  // namespace Obrin::Core
