#include "engine/render/detail/CommandPlayer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Engine::Detail {

namespace {

constexpr size_t BAKE_PIXEL_BUDGET = 6 * 1024 * 1024;
constexpr int64_t BAKE_KEEP_FRAMES = 90;

// A part of pSource at pW x pH with the tint 0xRRGGBBAA applied.
SDL_Surface* BakeSurface(SDL_Surface* pSource, const SDL_Rect& pSrc, int pW, int pH, uint32_t pRgba) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, pW, pH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_Rect src = pSrc;
    if (pSrc.w == pW && pSrc.h == pH) {
        SDL_SetSurfaceBlendMode(pSource, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(pSource, &src, out, nullptr);
    } else if (SDL_SoftStretchLinear(pSource, &src, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    uint32_t mr = pRgba >> 24, mg = (pRgba >> 16) & 0xFF, mb = (pRgba >> 8) & 0xFF, ma = pRgba & 0xFF;
    if (pRgba != 0xFFFFFFFFu && SDL_LockSurface(out) == 0) {
        for (int y = 0; y < out->h; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
            for (int x = 0; x < out->w; ++x) {
                uint32_t p = row[x];
                uint32_t a = ((p >> 24) * ma + 127) / 255, r = (((p >> 16) & 0xFF) * mr + 127) / 255;
                uint32_t g = (((p >> 8) & 0xFF) * mg + 127) / 255, b = ((p & 0xFF) * mb + 127) / 255;
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        SDL_UnlockSurface(out);
    }
    return out;
}

SDL_Rect DstRect(const Command& pCommand) {
    const Command& c = pCommand;
    int x0 = static_cast<int>(std::lround(c.dst[0])), y0 = static_cast<int>(std::lround(c.dst[1]));
    int x1 = static_cast<int>(std::lround(c.dst[2])), y1 = static_cast<int>(std::lround(c.dst[3]));
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

bool CommandPlayer::BakeKey::operator<(const BakeKey& o) const {
    return std::tie(texture, sx, sy, sw, sh, dw, dh, rgba) < std::tie(o.texture, o.sx, o.sy, o.sw, o.sh, o.dw, o.dh, o.rgba);
}

CommandPlayer::CommandPlayer(SDL_Renderer* pRenderer, bool pBakeCopies) : _renderer(pRenderer), _bake(pBakeCopies) {}

CommandPlayer::~CommandPlayer() { DropBaked(); }

void CommandPlayer::DropBaked() {
    for (auto& [key, entry] : _baked)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    _baked.clear();
    _bakedPixels = 0;
    _seenLast.clear();
}

// The baked copy for a copy command: found, made now when the same copy was drawn in the
// previous frame too (a steady element, not an animating one), or none.
CommandPlayer::Baked* CommandPlayer::BakedFor(const Command& pCommand, const SDL_Rect& pSrc, const SDL_Rect& pDst, bool pPlain) {
    const Command& c = pCommand;
    const SDL_Rect& s = pSrc;
    const SDL_Rect& d = pDst;
    if (!_bake || !c.tex || !c.tex->pixels) return nullptr;
    if (pPlain && s.w == d.w && s.h == d.h) return nullptr;  // already the fast blit
    BakeKey key{c.textureId, s.x, s.y, s.w, s.h, d.w, d.h,
                (uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8) | c.a};
    auto it = _baked.find(key);
    if (it == _baked.end()) {
        _seenNow.push_back(key);
        if (!std::binary_search(_seenLast.begin(), _seenLast.end(), key)) return nullptr;
        size_t pixels = static_cast<size_t>(d.w) * d.h;
        if (_bakedPixels + pixels > BAKE_PIXEL_BUDGET) return nullptr;
        Baked entry;
        if (SDL_Surface* surface = BakeSurface(c.tex->pixels, s, d.w, d.h, key.rgba)) {
            entry.texture = SDL_CreateTextureFromSurface(_renderer, surface);
            SDL_FreeSurface(surface);
        }
        if (!entry.texture) return nullptr;
        entry.opaque = c.opaqueTexture && c.a == 255;
        entry.pixels = pixels;
        _bakedPixels += pixels;
        it = _baked.emplace(key, entry).first;
    }
    it->second.lastUsed = _executions;
    return &it->second;
}

void CommandPlayer::EvictBaked() {
    std::sort(_seenNow.begin(), _seenNow.end());
    _seenLast.swap(_seenNow);
    _seenNow.clear();
    for (auto it = _baked.begin(); it != _baked.end();) {
        bool stale = it->second.lastUsed < _executions - BAKE_KEEP_FRAMES;
        bool crowded = _bakedPixels > BAKE_PIXEL_BUDGET * 3 / 4 && it->second.lastUsed < _executions;
        if (stale || crowded) {
            _bakedPixels -= it->second.pixels;
            SDL_DestroyTexture(it->second.texture);
            it = _baked.erase(it);
        } else {
            ++it;
        }
    }
}

void CommandPlayer::Play(const std::vector<Command>& pCommands, const std::vector<Vertex>& pVertices) {
    ++_executions;
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    int current[4] = {-1, -1, -1, -1};
    for (const Command& c : pCommands) {
        if (c.clip[2] <= 0 || c.clip[3] <= 0) continue;
        if (!std::equal(c.clip, c.clip + 4, current)) {
            SDL_Rect clip{c.clip[0], c.clip[1], c.clip[2], c.clip[3]};
            SDL_RenderSetClipRect(_renderer, &clip);
            std::copy(c.clip, c.clip + 4, current);
        }
        switch (c.kind) {
            case Command::Kind::Fill: {
                SDL_Rect d = DstRect(c);
                if (d.w <= 0 || d.h <= 0) break;
                SDL_SetRenderDrawBlendMode(_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
                SDL_RenderFillRect(_renderer, &d);
                break;
            }
            case Command::Kind::Copy: {
                SDL_Rect d = DstRect(c);
                if (d.w <= 0 || d.h <= 0 || !c.texture) break;
                int sx = static_cast<int>(std::lround(c.src[0])), sy = static_cast<int>(std::lround(c.src[1]));
                SDL_Rect s{sx, sy, static_cast<int>(std::lround(c.src[0] + c.src[2])) - sx,
                           static_cast<int>(std::lround(c.src[1] + c.src[3])) - sy};
                if (s.w <= 0 || s.h <= 0) break;
                SDL_Texture* texture = c.texture;
                bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
                if (Baked* copy = BakedFor(c, s, d, plain)) {
                    texture = copy->texture;
                    s = {0, 0, d.w, d.h};
                    SDL_SetTextureBlendMode(texture, copy->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                } else {
                    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
                    SDL_SetTextureAlphaMod(texture, c.a);
                    SDL_SetTextureBlendMode(texture, c.opaqueTexture && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                }
                if (c.flip)
                    SDL_RenderCopyEx(_renderer, texture, &s, &d, 0, nullptr,
                                     static_cast<SDL_RendererFlip>((c.flip & 1 ? SDL_FLIP_HORIZONTAL : 0) |
                                                                   (c.flip & 2 ? SDL_FLIP_VERTICAL : 0)));
                else
                    SDL_RenderCopy(_renderer, texture, &s, &d);
                break;
            }
            case Command::Kind::Geometry: {
                _sdlVertices.resize(c.vertexCount);
                for (uint32_t i = 0; i < c.vertexCount; ++i) {
                    const Vertex& v = pVertices[c.firstVertex + i];
                    _sdlVertices[i] = {{v.x, v.y}, {v.r, v.g, v.b, v.a}, {v.u, v.v}};
                }
                if (c.texture) {
                    SDL_SetTextureColorMod(c.texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(c.texture, 255);
                    SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
                }
                SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
                SDL_RenderGeometry(_renderer, c.texture, _sdlVertices.data(), static_cast<int>(c.vertexCount), nullptr, 0);
                break;
            }
        }
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    EvictBaked();
}

}  // namespace Engine::Detail
