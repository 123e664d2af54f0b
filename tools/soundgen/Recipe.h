#pragma once
// A sound recipe (JSON) rendered to 44100 Hz stereo: "kind" "sfx" for layered effects, "music"
// for a composed loop.
#include <string>

#include "tools/soundgen/Dsp.h"

namespace SoundGen {

// False with a message when the recipe cannot be read or names something unknown.
bool RenderRecipe(const std::string& pText, Stereo* pOut, std::string* pError);

}  // namespace SoundGen
