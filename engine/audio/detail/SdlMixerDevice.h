#pragma once
// The SDL_mixer output at 44100 Hz, 16-bit stereo (SDL converts for the hardware). It plays what
// a SampleRing holds; it is also what decodes OGG clips, so it may be open on SDL's silent
// "dummy" driver only for that.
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
    std::string _driver;     // the driver SDL runs
    std::string _requested;  // the driver asked for, "" for SDL's choice
};

}  // namespace Engine::AudioDetail
