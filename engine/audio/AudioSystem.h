#pragma once
// The audio output: mixes every playing source in software once per frame, by the frame's
// length, and hands the mix to a backend — the SDL audio device, or a silent one when there is
// no device or the run is headless. Both keep the same time: sources move on with the mixed
// time (frames x fixed step when headless), never with the wall clock. What is mixed can be
// recorded to a WAV file, so a headless run can be listened to. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AudioMixer;
class AudioSource;
class WavWriter;

namespace AudioDetail {
class SampleRing;
}

enum class AudioBackendKind {
    // The device unless SDL_AUDIODRIVER is "dummy" or "none"; silent when the device fails.
    Auto,
    SdlMixer,
    Silent,
};

class AudioSystem {
public:
    static AudioSystem& Default();

    // Chooses the backend. False (with a message) only when SdlMixer was asked for and the
    // device did not open; Auto falls back to silence and explains why in pError.
    bool Open(AudioBackendKind pKind, std::string* pError);
    // Back to the silent backend; ends a recording.
    void Close();
    // "sdl_mixer" or "silent".
    const char* BackendName() const;

    // Mixes pSeconds of sound (the frame's unscaled time) and moves sources and mixer
    // transitions on by as much.
    void Update(float pSeconds);

    // Writes everything mixed from now on to a 16-bit stereo WAV file (replacing any
    // recording in progress). False with a message when the file cannot be created.
    bool RecordTo(const std::string& pPath, std::string* pError);
    // Finishes the file. Close and a new RecordTo do it too.
    void StopRecording();
    bool IsRecording() const;

    // Frames mixed since the start (at AudioClip::FREQUENCY).
    int64_t MixedFrames() const { return _mixedFrames; }
    // The peak of the last mix, 0..1, for meters and checks.
    float LastPeak() const { return _lastPeak; }

private:
    friend class AudioSource;
    friend class AudioMixer;
    AudioSystem();
    ~AudioSystem();
    void AddSource(AudioSource* pSource);
    void RemoveSource(AudioSource* pSource);
    void AddMixer(AudioMixer* pMixer);
    void RemoveMixer(AudioMixer* pMixer);
    void Submit(const std::vector<int16_t>& pFrames);

    std::vector<AudioSource*> _sources;
    std::vector<AudioMixer*> _mixers;
    std::vector<float> _mix;
    std::vector<int16_t> _out;
    std::unique_ptr<AudioDetail::SampleRing> _ring;  // set while the device plays
    std::unique_ptr<WavWriter> _recorder;
    double _clock = 0;
    int64_t _mixedFrames = 0;
    float _lastPeak = 0;
};

}  // namespace Engine
