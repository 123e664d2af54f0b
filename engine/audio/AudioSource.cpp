/*
 * Holds the play state of one clip and adds its samples to a shared stereo buffer. The control
 * methods only change flags and the position; sound is produced when the audio system calls
 * MixInto, which also moves the position and stops a clip that has run out. The last gain is
 * carried from one mix to the next so that volume changes become ramps.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"

namespace Engine {

AudioSource::AudioSource() {
    AudioSystem::Default().AddSource(this);
}

AudioSource::~AudioSource() {
    AudioSystem::Default().RemoveSource(this);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> pClip) {
    _clip = std::move(pClip);
    _position = 0;
    if (!_clip) _playing = _paused = false;
}

void AudioSource::SetVolume(float pVolume) {
    // std::clamp would let NaN through, and it would then spoil the whole mix.
    _volume = std::isnan(pVolume) ? 0.0f : std::clamp(pVolume, 0.0f, 1.0f);
}

void AudioSource::Play() {
    if (!_clip) return;
    // A fresh start takes its gain at once instead of ramping from a stale one; a source already
    // playing keeps its ramp unbroken.
    if (!isPlaying()) _lastGain = -1;
    _playing = true;
    _paused = false;
}

void AudioSource::Pause() {
    if (_playing) _paused = true;
}

void AudioSource::UnPause() {
    if (_playing && _paused) {
        _paused = false;
        _lastGain = -1;
    }
}

void AudioSource::Stop() {
    _playing = _paused = false;
    _position = 0;
}

float AudioSource::time() const {
    return static_cast<float>(_position) / AudioClip::FREQUENCY;
}

void AudioSource::SetTime(float pSeconds) {
    if (std::isnan(pSeconds)) pSeconds = 0;
    SetTimeSamples(static_cast<int64_t>(std::llround(static_cast<double>(pSeconds) * AudioClip::FREQUENCY)));
}

void AudioSource::SetTimeSamples(int64_t pFrames) {
    // The position may equal the length: the next mix then stops the source, or wraps it to 0 when
    // it loops.
    _position = std::clamp<int64_t>(pFrames, 0, _clip ? _clip->samples() : 0);
}

void AudioSource::MixInto(float* pMix, int64_t pFrames) {
    if (!isPlaying() || !_clip) return;
    const int64_t length = _clip->samples();
    if (length == 0) {
        Stop();
        return;
    }
    float gain = _volume;
    if (_output) gain = _output->audioMixer() ? gain * _output->audioMixer()->GroupGain(*_output) : 0.0f;
    float start = _lastGain < 0 ? gain : _lastGain;
    _lastGain = gain;
    if (start == 0 && gain == 0) {
        // Silent: only the position moves.
        int64_t end = _position + pFrames;
        if (end < length)
            _position = end;
        else if (_loop)
            _position = end % length;
        else
            Stop();
        return;
    }
    // Read in runs that end at the clip's end or after READ_FRAMES; a looping source's next run
    // starts again at 0. The gain ramps over the whole mix as one.
    const float step = (gain - start) / static_cast<float>(pFrames);
    constexpr float SCALE = 1.0f / 32768.0f;
    int64_t i = 0;
    while (i < pFrames) {
        if (_position >= length) {
            if (!_loop) {
                Stop();
                return;
            }
            _position = 0;
        }
        // A looping clip of 1000 frames at position 900 gives at most 100 frames here, and the
        // next pass goes on from 0.
        const int64_t run = std::min({pFrames - i, length - _position, AudioClip::READ_FRAMES});
        const int16_t* data = _clip->Frames(_position, run);
        for (int64_t k = 0; k < run; ++k, ++i) {
            float g = (start + step * static_cast<float>(i + 1)) * SCALE;
            pMix[i * 2] += data[k * 2] * g;
            pMix[i * 2 + 1] += data[k * 2 + 1] * g;
        }
        _position += run;
    }
    // A clip that ends exactly here stops now, as it would have at the next frame.
    if (_position >= length && !_loop) Stop();
}

}  // namespace Engine
