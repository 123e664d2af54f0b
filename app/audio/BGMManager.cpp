/*
 * Plays music on numbered tracks, each holding one source, one clip name and one volume fade. Play
 * puts a clip on the track when the name differs, then goes through Start into SetParams, which
 * sets looping, the volume or a fade, and the position. The numbers of tracks with a running fade
 * sit in _activeTweenIndeces, and those fades advance only when UpdateTweens is called with the
 * elapsed time. Initialize has to run first, because it builds the tracks that Usable looks up and
 * fetches the snapshots that SetBaseVolume blends.
 */
#include "app/audio/BGMManager.h"

#include <algorithm>

#include "app/audio/AudioAssets.h"
#include "app/audio/AudioTrace.h"
#include "app/audio/MixerLink.h"
#include "app/frame/RDebug.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

namespace Obrin::Core {

using QELWorld::RDebug;

// A second call starts over with new tracks and no running fades, while clips already in _cache
// stay there. Track pointers handed out earlier point into _tracks, so they don't survive the
// rebuild.
void BGMManager::Initialize(const std::string& pBasePath, const std::string& pSnapshotPath,
                            const std::vector<Engine::AudioSource*>& pSources) {
    _basePath = pBasePath;
    MixerLink link = MixerLink::Load(pSnapshotPath + SNAPSHOT_LOCATION);
    _mixer = link.mixer;
    _snapshots = link.snapshots;
    _tracks.clear();
    _activeTweenIndeces.clear();
    for (Engine::AudioSource* source : pSources) {
        source->SetOutputAudioMixerGroup(link.master);
        source->SetLoop(true);
        Track track;
        // Taken before the push, so the first source gets 0 and a track's index equals its
        // position in _tracks. UpdateTweens relies on this when it indexes _tracks directly.
        track.index = static_cast<int>(_tracks.size());
        track.source = source;
        _tracks.push_back(std::move(track));
    }
}

Track* BGMManager::GetTrack(int pIndex) {
    return pIndex >= 0 && pIndex < static_cast<int>(_tracks.size()) ? &_tracks[pIndex] : nullptr;
}

// An index out of range and a track whose source handle is empty end the same way, with the error
// and null, so callers can use track->source without another check.
Track* BGMManager::Usable(int pIndex, const char* pWhat) {
    Track* track = GetTrack(pIndex);
    if (track && track->source) return track;
    RDebug::LogError(std::string(pWhat) + ": there is no music track " + std::to_string(pIndex), RDebug::GRAY,
                     RDebug::GRAY);
    return nullptr;
}

// The cache is searched even when pAndCache is false; the flag only decides whether a newly loaded
// clip is kept. Keys are names without the base path. A failed load is not stored, so the next
// call tries again.
std::shared_ptr<Engine::AudioClip> BGMManager::ClipFor(const std::string& pFilename, bool pAndCache) {
    auto cached = _cache.find(pFilename);
    if (cached != _cache.end()) return cached->second;
    auto clip = LoadResourceClip(_basePath + pFilename);
    if (clip && pAndCache) _cache[pFilename] = clip;
    return clip;
}

// Clip and name change together because Play decides by the name alone whether the track already
// holds the right clip.
void BGMManager::PutClip(Track& pTrack, std::shared_ptr<Engine::AudioClip> pClip, const std::string& pName) {
    pTrack.source->SetClip(std::move(pClip));
    pTrack.currentBgmName = pName;
}

Track* BGMManager::Play(int pTrackIndex, const std::string& pFilename) {
    PlaybackParams params;
    params.index = pTrackIndex;
    params.filename = pFilename;
    return Play(params);
}

// When the name matches the one on the track, the clip lookup is skipped and pParams.cache has no
// effect. When the clip can't be loaded, the return comes before PutClip, so the track keeps its
// old clip, name and settings.
Track* BGMManager::Play(const PlaybackParams& pParams) {
    Track* track = Usable(pParams.index, "Play");
    if (!track) return nullptr;
    if (track->currentBgmName != pParams.filename) {
        auto clip = ClipFor(pParams.filename, pParams.cache);
        if (!clip) return nullptr;
        PutClip(*track, std::move(clip), pParams.filename);
        return Start(*track, pParams, true);
    }
    return Start(*track, pParams, false);
}

// The name in pParams identifies the music: if the track already carries it, pClip is ignored,
// even when it is null or a different clip.
Track* BGMManager::Play(std::shared_ptr<Engine::AudioClip> pClip, const PlaybackParams& pParams) {
    Track* track = Usable(pParams.index, "Play");
    if (!track) return nullptr;
    if (track->currentBgmName != pParams.filename) {
        if (!pClip) {
            RDebug::LogError("Music '" + pParams.filename + "' has no clip; nothing plays", RDebug::GRAY,
                             RDebug::GRAY);
            return nullptr;
        }
        // Stored before the next line moves pClip away; afterwards the pointer would be empty.
        if (pParams.cache) _cache[pParams.filename] = pClip;
        PutClip(*track, std::move(pClip), pParams.filename);
        return Start(*track, pParams, true);
    }
    return Start(*track, pParams, false);
}

// A play is traced when the source was idle or its clip has just changed, so repeating Play for
// music that is already running only applies the parameters.
Track* BGMManager::Start(Track& pTrack, const PlaybackParams& pParams, bool pClipChanged) {
    Engine::AudioSource* source = pTrack.source.Get();
    bool starts = !source->isPlaying();
    if (starts || pClipChanged) TraceTrack("play", pTrack.currentBgmName, pTrack.index);
    // Runs before source->Play() because SetParams sets the volume to 0 ahead of a fade only while
    // the source is not playing. Started first, the source would fade from its old volume instead
    // of from silence.
    SetParams(pParams);
    if (starts) source->Play();
    return &pTrack;
}

// Changes settings but not the clip: a name other than the one on the track is logged and leaves
// everything as it was. A negative startPosition keeps the current position.
void BGMManager::SetParams(const PlaybackParams& pParams) {
    Track* track = Usable(pParams.index, "SetParams");
    if (!track) return;
    if (track->currentBgmName != pParams.filename) {
        RDebug::LogError("Track name mismatch! '" + track->currentBgmName + "' -> '" + pParams.filename +
                             "'. Use Play() if clip needs to change",
                         RDebug::GRAY, RDebug::GRAY);
        return;
    }
    Engine::AudioSource* source = track->source.Get();
    source->SetLoop(pParams.loop);
    // Ends the previous fade first, or the next UpdateTweens would overwrite a volume set directly
    // below. The callback of a fade cut off here is not run.
    EndFade(track->index);
    if (pParams.fadeDuration > 0) {
        // Has to come before StartFade, which takes the source's volume at that moment as its
        // starting value. A source that is already playing fades from the volume it has.
        if (!source->isPlaying()) source->SetVolume(0);
        StartFade(*track, pParams.endVolume, pParams.fadeDuration, pParams.fadeCallback);
    } else {
        source->SetVolume(pParams.endVolume);
    }
    if (pParams.startPosition >= 0) source->SetTime(pParams.startPosition);
}

// Writes into the caller's object, so pParams still holds the new volume, duration and cleared
// start position afterwards.
void BGMManager::FadeTo(PlaybackParams& pParams, float pVolume, float pDuration,
                        std::function<void()> pCallback) {
    pParams.endVolume = pVolume;
    pParams.fadeDuration = pDuration;
    pParams.fadeCallback = std::move(pCallback);
    // A start position left over from an earlier Play would make the music jump when the fade
    // begins.
    pParams.startPosition = -1;
    SetParams(pParams);
}

// Takes the name and the loop flag from the track itself, so the name check in SetParams passes
// and looping stays as it is.
void BGMManager::FadeTo(int pTrackIndex, float pVolume, float pDuration, std::function<void()> pCallback) {
    Track* track = Usable(pTrackIndex, "FadeTo");
    if (!track) return;
    PlaybackParams params;
    params.index = pTrackIndex;
    params.filename = track->currentBgmName;
    params.loop = track->source->loop();
    FadeTo(params, pVolume, pDuration, std::move(pCallback));
}

// Replaces the track's fade, dropping the old callback without running it. The index is added only
// if absent, because a second entry would advance the same fade twice in one UpdateTweens.
void BGMManager::StartFade(Track& pTrack, float pTo, float pDuration, std::function<void()> pCallback) {
    pTrack.fadeTween = AudioTween{0, pTrack.source->volume(), pTo, pDuration, std::move(pCallback)};
    if (std::find(_activeTweenIndeces.begin(), _activeTweenIndeces.end(), pTrack.index) ==
        _activeTweenIndeces.end())
        _activeTweenIndeces.push_back(pTrack.index);
    TraceTrack("fade", pTrack.currentBgmName, pTrack.index, pTo, pDuration);
}

// Only takes the index off the active list: the volume stays where the fade left it and no
// callback runs. An index that isn't listed changes nothing.
void BGMManager::EndFade(int pIndex) {
    _activeTweenIndeces.erase(std::remove(_activeTweenIndeces.begin(), _activeTweenIndeces.end(), pIndex),
                              _activeTweenIndeces.end());
}

// The volume runs linearly from startValue to endValue. A fade from 1 to 0 over 2 seconds with the
// playhead at 0.5 gives 1 + (0 - 1) * 0.5 / 2 = 0.75.
void BGMManager::UpdateTweens(float pTimeStep) {
    // Loops over a copy because EndFade and the callbacks can change the list. A fade that a
    // callback starts on a track outside this copy first moves on the next call.
    const std::vector<int> active = _activeTweenIndeces;
    for (int index : active) {
        // A callback run earlier in this loop may have ended or replaced this fade.
        if (std::find(_activeTweenIndeces.begin(), _activeTweenIndeces.end(), index) ==
            _activeTweenIndeces.end())
            continue;
        Track& track = _tracks[index];
        AudioTween& tween = track.fadeTween;
        // Capped at the duration so the last step lands on endValue: 1.9 + 0.3 in a 2 second fade
        // becomes 2, not 2.2. A duration of 0 or less skips the division below and finishes in
        // this step.
        tween.playhead = std::min(tween.playhead + pTimeStep, tween.duration);
        float volume = tween.duration > 0 ? tween.startValue + (tween.endValue - tween.startValue) *
                                                                   tween.playhead / tween.duration
                                          : tween.endValue;
        // If the source is gone the fade still runs to its end, so its callback is still called.
        if (Engine::AudioSource* source = track.source.Get()) source->SetVolume(volume);
        if (tween.playhead >= tween.duration) {
            // Dropped before the callback runs, so a fade the callback starts on this track stays.
            std::function<void()> callback = std::move(tween.callback);
            // A moved-from std::function may hold anything, so it is emptied explicitly.
            tween.callback = nullptr;
            EndFade(index);
            if (callback) callback();
        }
    }
}

// Any duration other than 0 starts a fade to silence. The callback belongs to that fade; an
// immediate pause or stop does not call it. A track without a clip is left alone.
void BGMManager::Pause(int pIndex, float pDuration, bool pAndRewind, std::function<void()> pCallback) {
    Track* track = Usable(pIndex, "Pause");
    if (!track || !track->source->clip()) return;
    Engine::AudioSource* source = track->source.Get();
    // Read before the fade begins, so Resume returns to where the pause was requested and not to
    // where the fade ended.
    track->resumeTime = pAndRewind ? 0.0f : source->time();
    if (pDuration != 0) {
        StartFade(*track, 0, pDuration, std::move(pCallback));
        return;
    }
    EndFade(pIndex);
    if (pAndRewind) {
        source->Stop();
        TraceTrack("stop", track->currentBgmName, pIndex);
    } else {
        source->Pause();
        TraceTrack("pause", track->currentBgmName, pIndex);
    }
}

// The rewind sets resumeTime to 0, so a later Resume starts the piece from its beginning.
void BGMManager::Stop(int pIndex) {
    Pause(pIndex, 0, true, nullptr);
}

// Continues from the position the last Pause stored, or from 0 if there was none. A fade starts at
// the source's present volume, which is 0 after a completed fading pause, so the music rises from
// silence.
void BGMManager::Resume(int pIndex, float pDuration, float pVolume, std::function<void()> pCallback) {
    Track* track = Usable(pIndex, "Resume");
    if (!track || !track->source->clip()) return;
    Engine::AudioSource* source = track->source.Get();
    source->SetTime(track->resumeTime);
    source->Play();
    TraceTrack("play", track->currentBgmName, pIndex);
    if (pDuration > 0) {
        StartFade(*track, pVolume, pDuration, std::move(pCallback));
    } else {
        EndFade(pIndex);
        source->SetVolume(pVolume);
    }
}

// Puts the clip on the track without starting it, replacing what the track held. A later Play with
// the same name then needs no load. If the load fails, the track is unchanged.
void BGMManager::Preload(int pTrackIndex, const std::string& pFilename, bool pAndCache) {
    Track* track = Usable(pTrackIndex, "Preload");
    if (!track) return;
    auto clip = ClipFor(pFilename, pAndCache);
    if (clip) PutClip(*track, std::move(clip), pFilename);
}

float BGMManager::GetPlayhead(int pIndex) {
    Track* track = Usable(pIndex, "GetPlayhead");
    if (!track) return 0;
    if (!track->source->clip()) {
        RDebug::LogWarning("You attempted to get the playhead of a non-existent clip!", RDebug::GRAY,
                           RDebug::GRAY);
        return 0;
    }
    return track->source->time();
}

// False means there was no usable track or no clip. A time past the clip's end only brings a
// warning and is still handed to the source.
bool BGMManager::SetPlayhead(int pIndex, float pTime) {
    Track* track = Usable(pIndex, "SetPlayhead");
    if (!track) return false;
    Engine::AudioSource* source = track->source.Get();
    if (!source->clip()) {
        RDebug::LogWarning("You attempted to set the playhead of a non-existent clip!", RDebug::GRAY,
                           RDebug::GRAY);
        return false;
    }
    if (pTime > source->clip()->length())
        RDebug::LogWarning("Requested playhead time exceeds clip duration", RDebug::GRAY, RDebug::GRAY);
    source->SetTime(pTime);
    return true;
}

float BGMManager::AdjustBgmPlayhead(int pIndex, float pAmt) {
    Track* track = Usable(pIndex, "AdjustBgmPlayhead");
    if (!track) return 0;
    Engine::AudioSource* source = track->source.Get();
    if (!source->clip()) {
        RDebug::LogWarning("You attempted to adjust the playhead of a non-existent clip!", RDebug::GRAY,
                           RDebug::GRAY);
        return 0;
    }
    // Keeps the result within the clip: at 58 seconds of a 60 second clip, +5 gives 60; at 3
    // seconds, -5 gives 0.
    float position = std::clamp(source->time() + pAmt, 0.0f, source->clip()->length());
    source->SetTime(position);
    return position;
}

float BGMManager::GetDuration(int pIndex) {
    Track* track = Usable(pIndex, "GetDuration");
    if (!track) return 0;
    if (!track->source->clip()) {
        RDebug::LogWarning("You attempted to get the duration of a non-existent clip!", RDebug::GRAY,
                           RDebug::GRAY);
        return 0;
    }
    return track->source->clip()->length();
}

void BGMManager::SetTrackVolume(int pIndex, float pVolume) {
    if (Track* track = Usable(pIndex, "SetTrackVolume")) track->source->SetVolume(pVolume);
}

float BGMManager::GetTrackVolume(int pIndex) {
    Track* track = Usable(pIndex, "GetTrackVolume");
    return track ? track->source->volume() : 0.0f;
}

bool BGMManager::IsPlaying(int pIndex) {
    Track* track = Usable(pIndex, "IsPlaying");
    return track && track->source->isPlaying();
}

// The mixer is reached through the first track's source. The value is kept even if there is no
// such track, so GetBaseVolume returns it regardless.
void BGMManager::SetBaseVolume(float pVolume) {
    _baseVolume = pVolume;
    Track* first = GetTrack(0);
    BlendMasterVolume(first ? first->source.Get() : nullptr, _snapshots, ONE_WEIGHT, pVolume);
}

void BGMManager::RemoveFromCache(const std::string& pFilename) {
    if (_cache.erase(pFilename) == 0)
        RDebug::Log(pFilename + " was not found in the cache", RDebug::GRAY, RDebug::GRAY);
}

void BGMManager::DestroyCache() {
    _cache.clear();
}

// Resetting the tweens also releases whatever their callbacks captured. No callback runs, and the
// volumes stay where the fades had brought them.
void BGMManager::DestroyFadeTweens() {
    for (Track& track : _tracks) track.fadeTween = AudioTween{};
    _activeTweenIndeces.clear();
}

}  // namespace Obrin::Core
