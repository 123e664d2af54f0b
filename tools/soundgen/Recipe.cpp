/*
 * Parses a recipe and passes it to the effect or music renderer according to its "kind".
 */
#include "tools/soundgen/Recipe.h"

#include <nlohmann/json.hpp>

#include "tools/soundgen/Effects.h"
#include "tools/soundgen/Music.h"

namespace SoundGen {

bool RenderRecipe(const std::string& pText, Stereo* pOut, std::string* pError) {
    // With exceptions switched off, bad JSON comes back as a discarded value.
    nlohmann::json recipe = nlohmann::json::parse(pText, nullptr, false);
    if (recipe.is_discarded() || !recipe.is_object()) {
        *pError = "the recipe is not a JSON object";
        return false;
    }
    std::string kind = recipe.value("kind", "");
    // The renderers can throw on fields of the wrong type; here that becomes an error message.
    try {
        if (kind == "sfx") return RenderEffect(recipe, pOut, pError);
        if (kind == "music") return RenderMusic(recipe, pOut, pError);
    } catch (const nlohmann::json::exception& e) {
        *pError = std::string("malformed recipe: ") + e.what();
        return false;
    }
    *pError = "\"kind\" must be \"sfx\" or \"music\"";
    return false;
}

}  // namespace SoundGen
