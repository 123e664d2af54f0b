/*
 * Both starts can be repeated: IMG_Init returns the formats that are ready, and SDL_ttf is started
 * only while it is down; the first failure ends the call.
 */
#include "engine/render/detail/SdlLibraries.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

namespace Engine::Detail {

bool InitImageAndFonts(std::string* pError) {
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        if (pError) *pError = std::string("SDL_image cannot load PNG: ") + IMG_GetError();
        return false;
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (pError) *pError = std::string("SDL_ttf cannot start: ") + TTF_GetError();
        return false;
    }
    return true;
}

}  // namespace Engine::Detail
