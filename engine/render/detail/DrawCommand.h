#pragma once
// The drawing commands a frame is made of, and the textures they draw from.
#include <cstdint>

struct SDL_Surface;
struct SDL_Texture;

namespace Engine::Detail {

struct Vertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

struct Tex;

struct Command {
    enum class Kind : uint8_t { Fill, Copy, Geometry };
    Kind kind = Kind::Fill;
    uint8_t flip = 0;  // 1 horizontal, 2 vertical
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool opaqueTexture = false;
    uint32_t textureId = 0;
    SDL_Texture* texture = nullptr;
    Tex* tex = nullptr;
    float src[4] = {0, 0, 0, 0};  // x, y, w, h in texture pixels
    float dst[4] = {0, 0, 0, 0};  // left, top, right, bottom in target pixels
    int clip[4] = {0, 0, 0, 0};   // x, y, w, h
    uint32_t firstVertex = 0, vertexCount = 0;
};

struct Tex {
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;  // the decoded picture, kept where baked copies are made
    int w = 0, h = 0;
    bool opaque = false;
    uint32_t id = 0;
    int64_t lastUsed = 0;
    uint64_t contentHash = 0;  // of the PNG bytes it was decoded from
    uint64_t checked = 0;      // the texture generation its bytes were last compared in
};

}  // namespace Engine::Detail
