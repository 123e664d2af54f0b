#pragma once
// The drawing commands a frame is made of, and the textures they draw from.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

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

// Whether two commands draw the same: their triangles compared by content, not by their place
// in the vertex lists.
inline bool SameDrawCommand(const Command& pA, const std::vector<Vertex>& pAv, const Command& pB,
                            const std::vector<Vertex>& pBv) {
    if (pA.kind != pB.kind || pA.flip != pB.flip || pA.r != pB.r || pA.g != pB.g || pA.b != pB.b || pA.a != pB.a ||
        pA.opaqueTexture != pB.opaqueTexture || pA.textureId != pB.textureId || pA.texture != pB.texture ||
        !std::equal(pA.src, pA.src + 4, pB.src) || !std::equal(pA.dst, pA.dst + 4, pB.dst) ||
        !std::equal(pA.clip, pA.clip + 4, pB.clip) || pA.vertexCount != pB.vertexCount)
        return false;
    if (pA.vertexCount == 0) return true;
    if (pA.firstVertex + pA.vertexCount > pAv.size() || pB.firstVertex + pB.vertexCount > pBv.size()) return false;
    return std::memcmp(&pAv[pA.firstVertex], &pBv[pB.firstVertex], sizeof(Vertex) * pA.vertexCount) == 0;
}

}  // namespace Engine::Detail
