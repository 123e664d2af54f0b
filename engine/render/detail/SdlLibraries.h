#pragma once
// Starts SDL_image (PNG) and SDL_ttf once for the process; they stay up until it ends.
#include <string>

namespace Engine::Detail {

bool InitImageAndFonts(std::string* pError);

}  // namespace Engine::Detail
