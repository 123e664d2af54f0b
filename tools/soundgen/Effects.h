#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "tools/soundgen/Dsp.h"

namespace SoundGen {

// Layers of tones, filtered noise, instrument notes and drum hits over a fixed length.
bool RenderEffect(const nlohmann::json& pRecipe, Stereo* pOut, std::string* pError);

}  // namespace SoundGen
