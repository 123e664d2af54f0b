#pragma once
// The SDL audio output at 44100 Hz, 16-bit stereo (SDL converts for the hardware). It plays what
// a SampleRing holds, and silence without one. The engine mixes in software, so SDL's own audio
// device is all it needs (no SDL_mixer, with the dozen libraries that one brings along).
#include <cstdint>
#include <string>

namespace Engine::AudioDetail {

class SampleRing;

class SdlMixerDevice {
public:
    static SdlMixerDevice& Instance();

    // pDriver null lets SDL choose (the SDL_AUDIODRIVER variable); otherwise forces that driver.
    // Reopens when another driver is asked for. False with SDL's message.
    bool Open(const char* pDriver, std::string* pError);
    void Close();
    bool IsOpen() const { return _open; }
    const std::string& Driver() const { return _driver; }
    // The ring the device plays from; null plays silence. Owned by the caller, who must clear it
    // before the ring goes away.
    void SetFeed(SampleRing* pRing);

private:
    SdlMixerDevice() = default;
    bool _open = false;
    uint32_t _device = 0;    // SDL_AudioDeviceID
    SampleRing* _ring = nullptr;  // read on SDL's audio thread, changed under the device lock
    std::string _driver;     // the driver SDL runs
    std::string _requested;  // the driver asked for, "" for SDL's choice
};

}  // namespace Engine::AudioDetail
