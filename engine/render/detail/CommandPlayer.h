#pragma once
// Plays a frame's commands on an SDL renderer. On software renderers it keeps copies of steady
// sprite parts already scaled and tinted to how they are drawn (made when the same copy shows
// up in two frames running), since the software renderer's scaled and tinted blits cost several
// times its plain one.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/render/detail/DrawCommand.h"

struct SDL_Renderer;
struct SDL_Rect;
struct SDL_Vertex;

namespace Engine::Detail {

class CommandPlayer {
public:
    CommandPlayer(SDL_Renderer* pRenderer, bool pBakeCopies);
    ~CommandPlayer();
    CommandPlayer(const CommandPlayer&) = delete;
    CommandPlayer& operator=(const CommandPlayer&) = delete;

    // Clears the target and draws the commands.
    void Play(const std::vector<Command>& pCommands, const std::vector<Vertex>& pVertices);
    // Forgets the copies (their textures are going away).
    void DropBaked();

private:
    struct BakeKey {
        uint32_t texture;
        int sx, sy, sw, sh, dw, dh;
        uint32_t rgba;
        bool operator<(const BakeKey& o) const;
    };
    struct Baked {
        SDL_Texture* texture = nullptr;
        bool opaque = false;
        int64_t lastUsed = 0;
        size_t pixels = 0;
    };

    Baked* BakedFor(const Command& pCommand, const SDL_Rect& pSrc, const SDL_Rect& pDst, bool pPlain);
    void EvictBaked();

    SDL_Renderer* _renderer;
    bool _bake;
    std::map<BakeKey, Baked> _baked;
    std::vector<BakeKey> _seenLast, _seenNow;  // unbaked repeats: _baked when seen two frames running
    size_t _bakedPixels = 0;
    int64_t _executions = 0;
    std::vector<SDL_Vertex> _sdlVertices;
};

}  // namespace Engine::Detail
