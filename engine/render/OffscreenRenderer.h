#pragma once
// Renders into a software surface: headless runs, tests, screenshots and benchmarks.
#include <memory>
#include <string>

#include "engine/render/Renderer.h"

struct SDL_Surface;

namespace Engine {

class OffscreenRenderer : public Renderer {
public:
    static constexpr int DEFAULT_WIDTH = 540;
    static constexpr int DEFAULT_HEIGHT = 960;

    // nullptr with a message when the surface or the renderer cannot be made.
    static std::unique_ptr<OffscreenRenderer> Create(int pWidth, int pHeight, std::string* pError);
    ~OffscreenRenderer() override;

private:
    OffscreenRenderer() = default;
    SDL_Surface* _surface = nullptr;
};

}  // namespace Engine
