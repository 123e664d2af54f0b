/*
 * Owns a software surface and the SDL renderer that draws into it. Create builds them in that
 * order and attaches the renderer to the base class; the destructor undoes this in reverse.
 */
#include "engine/render/OffscreenRenderer.h"

#include <SDL2/SDL.h>

#include "engine/render/detail/SdlLibraries.h"

namespace Engine {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Create(int pWidth, int pHeight, std::string* pError) {
    if (pWidth <= 0 || pHeight <= 0) {
        if (pError) *pError = "offscreen target needs a positive size";
        return nullptr;
    }
    if (!Detail::InitImageAndFonts(pError)) return nullptr;
    // Owned from here on, so the early returns below free the surface through the destructor.
    std::unique_ptr<OffscreenRenderer> target(new OffscreenRenderer());
    target->_surface = SDL_CreateRGBSurfaceWithFormat(0, pWidth, pHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target->_surface) {
        if (pError) *pError = std::string("cannot make the offscreen surface: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target->_surface);
    if (!renderer) {
        if (pError) *pError = std::string("cannot make the software renderer: ") + SDL_GetError();
        return nullptr;
    }
    target->Attach(renderer, pWidth, pHeight);
    return target;
}

OffscreenRenderer::~OffscreenRenderer() {
    // Fetched before Detach clears it. Detach frees the textures, which must go before their
    // renderer, and the renderer before its surface.
    SDL_Renderer* renderer = sdlRenderer();
    Detach();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

}  // namespace Engine
