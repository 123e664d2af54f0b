#include "engine/audio/AudioClip.h"

#include <cstring>

#include "engine/audio/detail/ClipDecoder.h"

namespace Engine {

namespace {

bool StartsWith(const std::vector<uint8_t>& pBytes, size_t pOffset, const char* pTag) {
    size_t length = std::strlen(pTag);
    return pBytes.size() >= pOffset + length && std::memcmp(pBytes.data() + pOffset, pTag, length) == 0;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& pName, const std::vector<uint8_t>& pBytes,
                                             std::string* pError) {
    std::string why;
    std::vector<int16_t> pcm;
    bool decoded = false;
    if (pBytes.empty()) {
        why = "no data";
    } else if (StartsWith(pBytes, 0, "RIFF") && StartsWith(pBytes, 8, "WAVE")) {
        decoded = AudioDetail::DecodeWav(pBytes, &pcm, &why);
    } else if (StartsWith(pBytes, 0, "OggS")) {
        decoded = AudioDetail::DecodeOgg(pBytes, &pcm, &why);
    } else {
        why = "neither OGG nor WAV data";
    }
    if (!decoded) {
        if (pError) *pError = "cannot decode audio clip '" + pName + "': " + why;
        return nullptr;
    }
    return FromPcm(pName, std::move(pcm));
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(const std::string& pName, std::vector<int16_t> pStereo) {
    if (pStereo.size() % CHANNELS) pStereo.pop_back();
    return std::shared_ptr<AudioClip>(new AudioClip(pName, std::move(pStereo)));
}

}  // namespace Engine
