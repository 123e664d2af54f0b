#pragma once
// Plays one clip at a time: volume, looping, play, pause, stop and position. The audio system
// moves every playing source on as it mixes, so positions follow the mixed time exactly.
#include <cstdint>
#include <memory>

#include "engine/core/GameObject.h"

namespace Engine {

class AudioClip;
class AudioMixerGroup;

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return _clip; }
    // Puts a clip on the source at its start. A source that was playing goes on playing, now this clip.
    void SetClip(std::shared_ptr<AudioClip> pClip);

    float volume() const { return _volume; }
    void SetVolume(float pVolume);  // clamped to [0, 1]
    bool loop() const { return _loop; }
    void SetLoop(bool pLoop) { _loop = pLoop; }

    // Playing and not paused.
    bool isPlaying() const { return _playing && !_paused; }
    bool isPaused() const { return _playing && _paused; }
    // Plays the clip from the current position (nothing without a clip).
    void Play();
    // Keeps the position; Play or UnPause goes on from there.
    void Pause();
    void UnPause();
    // Stops and rewinds.
    void Stop();

    // Position in seconds / in frames; set values are kept within [0, clip length].
    float time() const;
    void SetTime(float pSeconds);
    int64_t timeSamples() const { return _position; }
    void SetTimeSamples(int64_t pFrames);

    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return _output; }
    // Null sends the sound straight to the output.
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> pGroup) { _output = std::move(pGroup); }

protected:
    void OnDisable() override { Stop(); }

private:
    friend class AudioSystem;
    // Adds pFrames frames of this source into pMix (interleaved stereo); moves the position on.
    void MixInto(float* pMix, int64_t pFrames);

    std::shared_ptr<AudioClip> _clip;
    std::shared_ptr<AudioMixerGroup> _output;
    float _volume = 1;
    bool _loop = false;
    bool _playing = false;
    bool _paused = false;
    int64_t _position = 0;
    float _lastGain = -1;  // gain at the end of the last mix, ramped from to avoid steps; -1 when fresh
};

}  // namespace Engine
