#pragma once
#include <string>

#include "tools/soundgen/Dsp.h"

namespace SoundGen {

// 16-bit stereo PCM at RATE, with triangular dither.
bool WriteWav(const std::string& pPath, const Stereo& pSound, std::string* pError);

}  // namespace SoundGen
