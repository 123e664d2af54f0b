#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "tools/soundgen/Dsp.h"

namespace SoundGen {

// A loop composed from a key, a chord progression and a seed: pad, bass, arpeggio, melody and
// drums, with a reverb, folded so that it repeats without a seam.
bool RenderMusic(const nlohmann::json& pRecipe, Stereo* pOut, std::string* pError);

}  // namespace SoundGen
