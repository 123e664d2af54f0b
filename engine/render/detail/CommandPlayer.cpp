#include "engine/render/detail/CommandPlayer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <tuple>

namespace Engine::Detail {

namespace {

// Baked pixels kept: at least this many, and room for several screens' worth on large targets,
// where a screen's backdrop alone runs to millions of pixels.
constexpr size_t BAKE_PIXEL_FLOOR = 6 * 1024 * 1024;
constexpr size_t BAKE_SCREENS = 8;
constexpr int64_t BAKE_KEEP_FRAMES = 90;
// Frames an opacity holds before a copy of its own is made beside the copy at full opacity.
constexpr int STEADY_OPACITY_FRAMES = 30;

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

// Rows pY0..pY1 and columns pX0..pX1 of pSrc (pSw x pSh pixels of ARGB) stretched to pDw x pDh
// with the software renderer's own bilinear filter (same fixed point, same rounding), so that
// the part of a large stretch that shows can be made alone, pixel for pixel as the whole.
void CommandPlayerStretchPart(const uint32_t* pSrc, int pSw, int pSh, int pSrcPitch, int pDw, int pDh, int pX0, int pY0, int pX1, int pY1,
                 uint32_t* pDst, int pDstPitch) {
    constexpr int PRECISION = 7, FRAC_ONE = 1 << PRECISION;
    struct Axis {
        int start, step, leftPad, rightPad;
    };
    auto index = [](int64_t pFixed) { return static_cast<int>(static_cast<uint32_t>(pFixed) >> 16); };
    auto frac = [](int64_t pFixed) { return static_cast<uint32_t>((static_cast<uint32_t>(pFixed) >> (16 - PRECISION)) & (FRAC_ONE - 1)); };
    auto axis = [&](int pSrcCount, int pDstCount) {
        int step = static_cast<int>((static_cast<uint32_t>(pSrcCount) << 16) / static_cast<uint32_t>(pDstCount));
        int x0 = static_cast<int>((static_cast<int64_t>(step) * 0x8000 + 0x8000) >> 16) - 0x8000;  // the first centre
        Axis a{x0, step, 0, 0};
        int64_t sum = x0;
        for (int i = 0; i < pDstCount; ++i, sum += step) {
            if (sum < 0)
                ++a.leftPad;
            else if (index(sum) > pSrcCount - 2)
                ++a.rightPad;
        }
        return a;
    };
    Axis h = axis(pSh, pDh), w = axis(pSw, pDw);
    for (int i = pY0; i < pY1; ++i) {
        int64_t sumH = h.start + static_cast<int64_t>(h.step) * i;
        bool inside = i >= h.leftPad && i <= pDh - 1 - h.rightPad;
        int row = inside ? index(sumH) : (i < h.leftPad ? 0 : pSh - 1);
        uint32_t fh0 = inside ? frac(sumH) : 0, fh1 = FRAC_ONE - fh0;
        const uint32_t* r0 = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pSrc) + static_cast<size_t>(row) * pSrcPitch);
        const uint32_t* r1 = inside ? reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(r0) + pSrcPitch) : r0;
        uint32_t* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pDst) + static_cast<size_t>(i - pY0) * pDstPitch);
        for (int j = pX0; j < pX1; ++j) {
            int column = 0;
            uint32_t fw = 0;
            if (j >= pDw - w.rightPad) {
                column = pSw - 2;
                fw = FRAC_ONE;
            } else if (j >= w.leftPad) {
                int64_t sumW = w.start + static_cast<int64_t>(w.step) * j;
                column = index(sumW);
                fw = frac(sumW);
            }
            // Two channels at a time, each in a 32-bit lane (the sums stay below 2^22).
            auto even = [](uint32_t p) { return static_cast<uint64_t>(p & 0xFF) | (static_cast<uint64_t>(p & 0xFF0000) << 16); };
            auto odd = [](uint32_t p) { return static_cast<uint64_t>((p >> 8) & 0xFF) | (static_cast<uint64_t>(p >> 24) << 32); };
            uint32_t p00 = r0[column], p10 = r1[column], p01 = r0[column + 1], p11 = r1[column + 1], fw1 = FRAC_ONE - fw;
            uint64_t e = (fw1 * (fh1 * even(p00) + fh0 * even(p10)) + fw * (fh1 * even(p01) + fh0 * even(p11))) >> (2 * PRECISION);
            uint64_t o = (fw1 * (fh1 * odd(p00) + fh0 * odd(p10)) + fw * (fh1 * odd(p01) + fh0 * odd(p11))) >> (2 * PRECISION);
            out[j - pX0] = static_cast<uint32_t>((e & 0xFF) | ((e >> 16) & 0xFF0000) | ((o & 0xFF) << 8) | (((o >> 32) & 0xFF) << 24));
        }
    }
}

SDL_Rect CommandPlayerIntersect(const SDL_Rect& pA, const SDL_Rect& pB) {
    int x0 = std::max(pA.x, pB.x), y0 = std::max(pA.y, pB.y);
    int x1 = std::min(pA.x + pA.w, pB.x + pB.w), y1 = std::min(pA.y + pA.h, pB.y + pB.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_Rect DstRect(const Command& pCommand) {
    const Command& c = pCommand;
    int x0 = static_cast<int>(std::lround(c.dst[0])), y0 = static_cast<int>(std::lround(c.dst[1]));
    int x1 = static_cast<int>(std::lround(c.dst[2])), y1 = static_cast<int>(std::lround(c.dst[3]));
    return {x0, y0, x1 - x0, y1 - y0};
}

bool CommandPlayerEmpty(const SDL_Rect& pRect) { return pRect.w <= 0 || pRect.h <= 0; }

SDL_Rect CommandPlayerUnion(const SDL_Rect& pA, const SDL_Rect& pB) {
    if (CommandPlayerEmpty(pA)) return pB;
    if (CommandPlayerEmpty(pB)) return pA;
    int x0 = std::min(pA.x, pB.x), y0 = std::min(pA.y, pB.y);
    int x1 = std::max(pA.x + pA.w, pB.x + pB.w), y1 = std::max(pA.y + pA.h, pB.y + pB.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool CommandPlayerInside(const SDL_Rect& pInner, const SDL_Rect& pOuter) {
    return pInner.x >= pOuter.x && pInner.y >= pOuter.y && pInner.x + pInner.w <= pOuter.x + pOuter.w &&
           pInner.y + pInner.h <= pOuter.y + pOuter.h;
}

// The target pixels a command may change: its place (a triangle list's bounds, a pixel wider
// for the rasteriser's rounding) inside its clip and the target.
SDL_Rect CommandPlayerFootprint(const Command& pCommand, const std::vector<Vertex>& pVertices, int pW, int pH) {
    const Command& c = pCommand;
    SDL_Rect place{0, 0, 0, 0};
    if (c.kind == Command::Kind::Geometry) {
        if (c.vertexCount == 0 || c.firstVertex + c.vertexCount > pVertices.size()) return place;
        float x0 = pVertices[c.firstVertex].x, y0 = pVertices[c.firstVertex].y, x1 = x0, y1 = y0;
        for (uint32_t i = 1; i < c.vertexCount; ++i) {
            const Vertex& v = pVertices[c.firstVertex + i];
            x0 = std::min(x0, v.x);
            y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x);
            y1 = std::max(y1, v.y);
        }
        // Far outside the target (or not numbers): the whole target.
        if (!(x0 > -1e6f && y0 > -1e6f && x1 < 1e6f && y1 < 1e6f)) return {0, 0, pW, pH};
        int left = static_cast<int>(std::floor(x0)) - 1, top = static_cast<int>(std::floor(y0)) - 1;
        place = {left, top, static_cast<int>(std::ceil(x1)) + 2 - left, static_cast<int>(std::ceil(y1)) + 2 - top};
    } else {
        place = DstRect(c);
    }
    SDL_Rect clip{c.clip[0], c.clip[1], c.clip[2], c.clip[3]};
    return CommandPlayerIntersect(CommandPlayerIntersect(place, clip), {0, 0, pW, pH});
}

// Whether the command writes every pixel of pArea whatever lies under it: an opaque fill or
// an opaque picture at full opacity (drawn without blending however it is made) over all of it.
bool CommandPlayerCovers(const Command& pCommand, const std::vector<Vertex>& pVertices, const SDL_Rect& pArea, int pW, int pH) {
    const Command& c = pCommand;
    if (c.a != 255 || c.flip) return false;
    if (c.kind == Command::Kind::Copy) {
        if (!c.texture || !c.opaqueTexture) return false;
        int sx = static_cast<int>(std::lround(c.src[0])), sy = static_cast<int>(std::lround(c.src[1]));
        if (static_cast<int>(std::lround(c.src[0] + c.src[2])) - sx <= 0 || static_cast<int>(std::lround(c.src[1] + c.src[3])) - sy <= 0)
            return false;
    } else if (c.kind != Command::Kind::Fill) {
        return false;
    }
    return CommandPlayerInside(pArea, CommandPlayerFootprint(c, pVertices, pW, pH));
}

}  // namespace

bool CommandPlayer::BakeKey::operator<(const BakeKey& o) const {
    return std::tie(texture, sx, sy, sw, sh, dw, dh, rgba) < std::tie(o.texture, o.sx, o.sy, o.sw, o.sh, o.dw, o.dh, o.rgba);
}

CommandPlayer::CommandPlayer(SDL_Renderer* pRenderer, bool pBakeCopies) : _renderer(pRenderer), _bake(pBakeCopies) {}

CommandPlayer::~CommandPlayer() {
    DropBaked();
    if (_scratch) SDL_DestroyTexture(_scratch);
    if (_fade) SDL_DestroyTexture(_fade);
    if (_under) SDL_DestroyTexture(_under);
}

void CommandPlayer::DropBaked() {
    _underKept = false;
    for (auto& [key, entry] : _baked) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
        if (entry.pixels) SDL_FreeSurface(entry.pixels);
    }
    _baked.clear();
    _bakedPixels = 0;
    _seenLast.clear();
}

void CommandPlayer::DropBakedOf(uint32_t pTextureId) {
    _underKept = false;
    for (auto it = _baked.begin(); it != _baked.end();) {
        if (it->first.texture == pTextureId) {
            _bakedPixels -= it->second.size;
            SDL_DestroyTexture(it->second.texture);
            if (it->second.pixels) SDL_FreeSurface(it->second.pixels);
            it = _baked.erase(it);
        } else {
            ++it;
        }
    }
}

int CommandPlayer::FramesSeen(const BakeKey& pKey) const {
    auto it = std::lower_bound(_seenLast.begin(), _seenLast.end(), pKey,
                               [](const Seen& pSeen, const BakeKey& pWanted) { return pSeen.key < pWanted; });
    return it != _seenLast.end() && !(pKey < it->key) ? it->frames : 0;
}

CommandPlayer::Baked* CommandPlayer::Bake(const BakeKey& pKey, const Command& pCommand, const SDL_Rect& pSrc,
                                          const SDL_Rect& pDst, bool pKeepPixels) {
    size_t pixels = static_cast<size_t>(pDst.w) * pDst.h;
    if (_bakedPixels + pixels > _budget) return nullptr;
    Baked entry;
    if (SDL_Surface* surface = BakeSurface(pCommand.tex->pixels, pSrc, pDst.w, pDst.h, pKey.rgba)) {
        entry.texture = SDL_CreateTextureFromSurface(_renderer, surface);
        if (pKeepPixels && entry.texture)
            entry.pixels = surface;
        else
            SDL_FreeSurface(surface);
    }
    if (!entry.texture) return nullptr;
    entry.opaque = pCommand.opaqueTexture && (pKey.rgba & 0xFF) == 255;
    entry.size = pixels;
    _bakedPixels += pixels;
    ++_bakes;
    return &_baked.emplace(pKey, entry).first->second;
}

// The baked copy for a copy command: found, made now when the same copy was drawn in the
// previous frame too (a steady element, not an animating one), or none. A copy drawn last frame
// at another opacity is baked opaque-coloured and drawn with the opacity applied to its pixels.
// With that copy at hand, one at the command's own opacity is made only once the opacity has
// held for a while: a slow fade repeats each opacity for a frame or two, and every such copy
// would be made (a stretch of the whole part) to be thrown away soon after.
CommandPlayer::Baked* CommandPlayer::BakedFor(const Command& pCommand, const SDL_Rect& pSrc, const SDL_Rect& pDst, bool pPlain,
                                              uint8_t* pAlpha) {
    const Command& c = pCommand;
    const SDL_Rect& s = pSrc;
    const SDL_Rect& d = pDst;
    *pAlpha = 255;
    if (!_bake || !c.tex || !c.tex->pixels) return nullptr;
    if (pPlain && s.w == d.w && s.h == d.h) return nullptr;  // already the fast blit
    uint32_t rgb = (uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8);
    BakeKey key{c.textureId, s.x, s.y, s.w, s.h, d.w, d.h, rgb | c.a};
    if (auto it = _baked.find(key); it != _baked.end()) {
        it->second.lastUsed = _executions;
        return &it->second;
    }
    bool fades = c.a < 255 && !(rgb == 0xFFFFFF00u && s.w == d.w && s.h == d.h);
    BakeKey shape = key;
    shape.rgba = rgb | 0xFF;
    auto opaque = fades ? _baked.find(shape) : _baked.end();
    Baked* shaped = opaque != _baked.end() ? &opaque->second : nullptr;
    int held = FramesSeen(key);
    _seenNow.push_back({key, held + 1});
    Baked* found = held >= (shaped ? STEADY_OPACITY_FRAMES : 1) ? Bake(key, c, s, d, false) : nullptr;
    if (!found && fades) {
        if (shaped) {
            // Baked for drawing at full opacity, without the pixels a fade is made from.
            if (!shaped->pixels) {
                shaped->pixels = BakeSurface(c.tex->pixels, s, d.w, d.h, shape.rgba);
                ++_bakes;  // drawn another way from now on
            }
            found = shaped;
        } else {
            int shapeHeld = FramesSeen(shape);
            _seenNow.push_back({shape, shapeHeld + 1});
            if (shapeHeld >= 1) found = Bake(shape, c, s, d, true);
        }
        if (found) *pAlpha = c.a;
    }
    if (found) found->lastUsed = _executions;
    return found;
}

void CommandPlayer::EvictBaked() {
    std::sort(_seenNow.begin(), _seenNow.end(), [](const Seen& pA, const Seen& pB) { return pA.key < pB.key; });
    _seenLast.swap(_seenNow);
    _seenNow.clear();
    for (auto it = _baked.begin(); it != _baked.end();) {
        bool stale = it->second.lastUsed < _executions - BAKE_KEEP_FRAMES;
        bool crowded = _bakedPixels > _budget * 3 / 4 && it->second.lastUsed < _executions;
        if (stale || crowded) {
            _bakedPixels -= it->second.size;
            SDL_DestroyTexture(it->second.texture);
            if (it->second.pixels) SDL_FreeSurface(it->second.pixels);
            it = _baked.erase(it);
        } else {
            ++it;
        }
    }
}

// The shown part of a copy that runs past the target's edges, stretched alone into the scratch
// texture and drawn with the command's colour, opacity and blending.
bool CommandPlayer::CopyPart(const Command& pCommand, const SDL_Rect& pSrc, const SDL_Rect& pDst, const SDL_Rect& pShown) {
    const Command& c = pCommand;
    if (!_scratch || _scratchW < pShown.w || _scratchH < pShown.h) {
        if (_scratch) SDL_DestroyTexture(_scratch);
        _scratchW = std::max(_scratchW, pShown.w);
        _scratchH = std::max(_scratchH, pShown.h);
        _scratch = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, _scratchW, _scratchH);
        if (!_scratch) return false;
    }
    SDL_Rect part{0, 0, pShown.w, pShown.h};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(_scratch, &part, &pixels, &pitch) != 0) return false;  // waits for draws still using it
    SDL_Surface* source = c.tex->pixels;
    const uint32_t* origin = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->pixels) + pSrc.y * source->pitch) + pSrc.x;
    CommandPlayerStretchPart(origin, pSrc.w, pSrc.h, source->pitch, pDst.w, pDst.h, pShown.x - pDst.x, pShown.y - pDst.y,
                pShown.x - pDst.x + pShown.w, pShown.y - pDst.y + pShown.h, static_cast<uint32_t*>(pixels), pitch);
    SDL_UnlockTexture(_scratch);
    SDL_SetTextureColorMod(_scratch, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(_scratch, c.a);
    SDL_SetTextureBlendMode(_scratch, c.opaqueTexture && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(_renderer, _scratch, &part, &pShown);
    return true;
}

// A copy baked at full opacity drawn at pAlpha: its pixels with their alpha scaled (as a copy
// baked at that opacity would have them) in the fade scratch texture, drawn with plain blending,
// the software renderer's fast blend rather than its modulated one. Only the part inside pCut
// is made and drawn: the blit would be cut there all the same, from the same first column.
bool CommandPlayer::FadePart(const Baked& pCopy, uint8_t pAlpha, const SDL_Rect& pDst, const SDL_Rect& pCut) {
    SDL_Surface* source = pCopy.pixels;
    SDL_Rect shown = CommandPlayerIntersect(pDst, pCut);
    if (CommandPlayerEmpty(shown)) return true;
    if (!_fade || _fadeW < shown.w || _fadeH < shown.h) {
        if (_fade) SDL_DestroyTexture(_fade);
        _fadeW = std::max(_fadeW, shown.w);
        _fadeH = std::max(_fadeH, shown.h);
        _fade = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, _fadeW, _fadeH);
        if (!_fade) return false;
    }
    SDL_Rect part{0, 0, shown.w, shown.h};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(_fade, &part, &pixels, &pitch) != 0) return false;
    uint32_t scaled[256];
    for (uint32_t a = 0; a < 256; ++a) scaled[a] = ((a * pAlpha + 127) / 255) << 24;
    const uint8_t* origin = static_cast<const uint8_t*>(source->pixels) + (shown.y - pDst.y) * source->pitch + 4 * (shown.x - pDst.x);
    for (int y = 0; y < shown.h; ++y) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(origin + y * source->pitch);
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < shown.w; ++x) out[x] = (in[x] & 0x00FFFFFFu) | scaled[in[x] >> 24];
    }
    SDL_UnlockTexture(_fade);
    SDL_SetTextureColorMod(_fade, 255, 255, 255);
    SDL_SetTextureAlphaMod(_fade, 255);
    SDL_SetTextureBlendMode(_fade, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(_renderer, _fade, &part, &shown);
    return true;
}

void CommandPlayer::Play(const std::vector<Command>& pCommands, const std::vector<Vertex>& pVertices) {
    _underKept = false;
    ++_executions;
    Draw(pCommands, pVertices, nullptr, 0, SIZE_MAX);
    EvictBaked();
    KeepPlayed(pCommands, pVertices);
}

void CommandPlayer::Draw(const std::vector<Command>& pCommands, const std::vector<Vertex>& pVertices, const SDL_Rect* pArea,
                         size_t pRestoreFrom, size_t pKeepAt) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(_renderer, &w, &h) != 0) w = h = 1 << 20;
    _budget = std::max(BAKE_PIXEL_FLOOR, BAKE_SCREENS * static_cast<size_t>(w) * static_cast<size_t>(h));
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    // In an area, what lies under the last opaque command covering all of it does not show.
    size_t first = 0;
    if (pArea) {
        bool covered = false;
        for (size_t i = pCommands.size(); i-- > 0 && !covered;) {
            covered = CommandPlayerCovers(pCommands[i], pVertices, *pArea, w, h);
            if (covered) first = i;
        }
        if (pRestoreFrom > first) {
            // What the commands below pRestoreFrom left there, as kept.
            SDL_Rect from{pArea->x - _underArea.x, pArea->y - _underArea.y, pArea->w, pArea->h};
            SDL_SetTextureColorMod(_under, 255, 255, 255);
            SDL_SetTextureAlphaMod(_under, 255);
            SDL_SetTextureBlendMode(_under, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(_renderer, _under, &from, pArea);
            first = pRestoreFrom;
        } else if (!covered) {
            SDL_RenderFillRect(_renderer, pArea);  // opaque black, as the clear leaves it
        }
        if (pKeepAt <= first) pKeepAt = SIZE_MAX;  // nothing below it would be drawn
    } else {
        SDL_RenderClear(_renderer);
    }
    int current[4] = {-1, -1, -1, -1};
    for (size_t index = first; index < pCommands.size(); ++index) {
        if (index == pKeepAt) KeepUnder(*pArea, index);
        const Command& c = pCommands[index];
        if (c.clip[2] <= 0 || c.clip[3] <= 0) continue;
        SDL_Rect cut{c.clip[0], c.clip[1], c.clip[2], c.clip[3]};
        if (pArea) {
            cut = CommandPlayerIntersect(cut, *pArea);
            if (cut.w <= 0 || cut.h <= 0 || CommandPlayerEmpty(CommandPlayerIntersect(CommandPlayerFootprint(c, pVertices, w, h), cut))) continue;
        }
        if (cut.x != current[0] || cut.y != current[1] || cut.w != current[2] || cut.h != current[3]) {
            SDL_RenderSetClipRect(_renderer, &cut);
            current[0] = cut.x;
            current[1] = cut.y;
            current[2] = cut.w;
            current[3] = cut.h;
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
                SDL_Rect clip{c.clip[0], c.clip[1], c.clip[2], c.clip[3]};
                SDL_Rect shown = CommandPlayerIntersect(CommandPlayerIntersect(d, {0, 0, w, h}), clip);
                if (shown.w <= 0 || shown.h <= 0) break;  // nothing of it lands
                SDL_Texture* texture = c.texture;
                bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
                // A stretch running past the target's edges is made whole and then cut by the
                // software renderer; when little of it shows, only that part is made.
                bool pastEdges = d.x < 0 || d.y < 0 || d.x + d.w > w || d.y + d.h > h;
                bool partable = _bake && pastEdges && !c.flip && (s.w != d.w || s.h != d.h) && s.w >= 2 && s.h >= 2 && c.tex &&
                                c.tex->pixels && s.x >= 0 && s.y >= 0 && s.x + s.w <= c.tex->pixels->w && s.y + s.h <= c.tex->pixels->h;
                // Made each frame when that is cheap (a sliver of a backdrop), else baked whole
                // when it fits, else made each frame all the same.
                int64_t shownArea = static_cast<int64_t>(shown.w) * shown.h;
                bool smallPart = shownArea * 4 < static_cast<int64_t>(d.w) * d.h && shownArea * 8 <= static_cast<int64_t>(w) * h;
                // Cut to the area only now: whether a part is made alone depends on the whole.
                SDL_Rect made = pArea ? CommandPlayerIntersect(shown, *pArea) : shown;
                if (partable && smallPart && CopyPart(c, s, d, made)) break;
                uint8_t alpha = 255;
                Baked* copy = BakedFor(c, s, d, plain, &alpha);
                if (copy && alpha != 255 && copy->pixels && !c.flip && FadePart(*copy, alpha, d, CommandPlayerIntersect(cut, {0, 0, w, h}))) break;
                if (copy) {
                    texture = copy->texture;
                    s = {0, 0, d.w, d.h};
                    SDL_SetTextureAlphaMod(texture, alpha);
                    SDL_SetTextureBlendMode(texture, copy->opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                } else if (partable && CopyPart(c, s, d, made)) {
                    break;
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
}

void CommandPlayer::KeepUnder(const SDL_Rect& pArea, size_t pFrom) {
    _underKept = false;
    if (!_under || _underW < pArea.w || _underH < pArea.h) {
        if (_under) SDL_DestroyTexture(_under);
        _underW = std::max(_underW, pArea.w);
        _underH = std::max(_underH, pArea.h);
        _under = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, _underW, _underH);
        if (!_under) return;
    }
    SDL_Rect part{0, 0, pArea.w, pArea.h};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(_under, &part, &pixels, &pitch) != 0) return;
    bool read = SDL_RenderReadPixels(_renderer, &pArea, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
    SDL_UnlockTexture(_under);
    _underKept = read;
    _underArea = pArea;
    _underFrom = pFrom;
}

void CommandPlayer::NoteCopy(const Command& pCommand, int pTargetW, int pTargetH) {
    const Command& c = pCommand;
    if (c.kind != Command::Kind::Copy || c.clip[2] <= 0 || c.clip[3] <= 0 || !c.texture) return;
    SDL_Rect d = DstRect(c);
    if (d.w <= 0 || d.h <= 0) return;
    int sx = static_cast<int>(std::lround(c.src[0])), sy = static_cast<int>(std::lround(c.src[1]));
    SDL_Rect s{sx, sy, static_cast<int>(std::lround(c.src[0] + c.src[2])) - sx, static_cast<int>(std::lround(c.src[1] + c.src[3])) - sy};
    if (s.w <= 0 || s.h <= 0) return;
    SDL_Rect clip{c.clip[0], c.clip[1], c.clip[2], c.clip[3]};
    SDL_Rect shown = CommandPlayerIntersect(CommandPlayerIntersect(d, {0, 0, pTargetW, pTargetH}), clip);
    if (shown.w <= 0 || shown.h <= 0) return;
    bool plain = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
    bool pastEdges = d.x < 0 || d.y < 0 || d.x + d.w > pTargetW || d.y + d.h > pTargetH;
    bool partable = _bake && pastEdges && !c.flip && (s.w != d.w || s.h != d.h) && s.w >= 2 && s.h >= 2 && c.tex && c.tex->pixels &&
                    s.x >= 0 && s.y >= 0 && s.x + s.w <= c.tex->pixels->w && s.y + s.h <= c.tex->pixels->h;
    int64_t shownArea = static_cast<int64_t>(shown.w) * shown.h;
    bool smallPart = shownArea * 4 < static_cast<int64_t>(d.w) * d.h && shownArea * 8 <= static_cast<int64_t>(pTargetW) * pTargetH;
    if (partable && smallPart) return;  // made alone, not baked
    uint8_t alpha = 255;
    BakedFor(c, s, d, plain, &alpha);
}

void CommandPlayer::KeepPlayed(const std::vector<Command>& pCommands, const std::vector<Vertex>& pVertices) {
    _played = pCommands;
    _playedVertices = pVertices;
    _hasPlayed = true;
}

CommandPlayer::Cut CommandPlayer::CutOf(const Command& pCommand, int pTargetW, int pTargetH) const {
    const Command& c = pCommand;
    // Textured triangles (turned sprites) are sampled from where their box starts: not cut.
    if (c.kind == Command::Kind::Geometry) return c.texture ? Cut::Never : Cut::Anywhere;
    if (c.kind != Command::Kind::Copy) return Cut::Anywhere;
    if (c.flip) return Cut::Never;
    // Blended blits work in pixel pairs from the start of each row where they can: cut at an
    // odd column from there, a pixel's rounding may change.
    Cut unstretched = c.opaqueTexture && c.a == 255 ? Cut::Anywhere : Cut::EvenColumns;
    SDL_Rect d = DstRect(c);
    int sx = static_cast<int>(std::lround(c.src[0])), sy = static_cast<int>(std::lround(c.src[1]));
    SDL_Rect s{sx, sy, static_cast<int>(std::lround(c.src[0] + c.src[2])) - sx, static_cast<int>(std::lround(c.src[1] + c.src[3])) - sy};
    if (s.w == d.w && s.h == d.h) return unstretched;
    if (!_bake || !c.tex || !c.tex->pixels) return Cut::Never;
    // As Draw chooses: a part made alone, or a baked copy, lands unstretched.
    SDL_Rect clip{c.clip[0], c.clip[1], c.clip[2], c.clip[3]};
    SDL_Rect shown = CommandPlayerIntersect(CommandPlayerIntersect(d, {0, 0, pTargetW, pTargetH}), clip);
    bool pastEdges = d.x < 0 || d.y < 0 || d.x + d.w > pTargetW || d.y + d.h > pTargetH;
    bool partable = pastEdges && s.w >= 2 && s.h >= 2 && s.x >= 0 && s.y >= 0 && s.x + s.w <= c.tex->pixels->w && s.y + s.h <= c.tex->pixels->h;
    int64_t shownArea = static_cast<int64_t>(shown.w) * shown.h;
    bool smallPart = shownArea * 4 < static_cast<int64_t>(d.w) * d.h && shownArea * 8 <= static_cast<int64_t>(pTargetW) * pTargetH;
    if (partable && smallPart) return unstretched;
    uint32_t rgb = (uint32_t(c.r) << 24) | (uint32_t(c.g) << 16) | (uint32_t(c.b) << 8);
    BakeKey key{c.textureId, s.x, s.y, s.w, s.h, d.w, d.h, rgb | c.a};
    // A tinted copy baked from a stretch is drawn from a copy of its own or one at full
    // opacity, by the history of its opacity: not cut.
    bool tinted = !(c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255);
    if (tinted && unstretched != Cut::Anywhere) return Cut::Never;
    if (_baked.count(key)) return unstretched;
    BakeKey shape = key;
    shape.rgba = rgb | 0xFF;
    return c.a < 255 && _baked.count(shape) ? unstretched : Cut::Never;
}

// Adds pPlace to the areas: into one it overlaps or touches, else as an area of its own, else
// (all taken) into the one it grows least.
void CommandPlayer::AddArea(const SDL_Rect& pPlace) {
    if (CommandPlayerEmpty(pPlace)) return;
    SDL_Rect grown{pPlace.x - 1, pPlace.y - 1, pPlace.w + 2, pPlace.h + 2};
    for (size_t i = 0; i < _areaCount; ++i)
        if (!CommandPlayerEmpty(CommandPlayerIntersect(grown, _areas[i]))) {
            _areas[i] = CommandPlayerUnion(_areas[i], pPlace);
            return;
        }
    if (_areaCount < _areas.size()) {
        _areas[_areaCount++] = pPlace;
        return;
    }
    size_t best = 0;
    int64_t bestGrowth = INT64_MAX;
    for (size_t i = 0; i < _areaCount; ++i) {
        SDL_Rect u = CommandPlayerUnion(_areas[i], pPlace);
        int64_t growth = static_cast<int64_t>(u.w) * u.h - static_cast<int64_t>(_areas[i].w) * _areas[i].h;
        if (growth < bestGrowth) {
            bestGrowth = growth;
            best = i;
        }
    }
    _areas[best] = CommandPlayerUnion(_areas[best], pPlace);
}

// Grows pArea over every command it would cut where that command cannot be cut; false when
// it grows past pMaxPixels.
bool CommandPlayer::GrowArea(SDL_Rect& pArea, const std::vector<Command>& pCommands, const std::vector<Vertex>& pVertices, int pW,
                             int pH, int64_t pMaxPixels) const {
    SDL_Rect& area = pArea;
    for (bool grown = true; grown;) {
        grown = false;
        for (const Command& c : pCommands) {
            SDL_Rect footprint = CommandPlayerFootprint(c, pVertices, pW, pH);
            if (CommandPlayerEmpty(CommandPlayerIntersect(footprint, area)) || CommandPlayerInside(footprint, area)) continue;
            Cut cut = CutOf(c, pW, pH);
            if (cut == Cut::Anywhere) continue;
            if (cut == Cut::Never) {
                area = CommandPlayerUnion(area, footprint);
                grown = true;
                continue;
            }
            // Cut at even columns from the row's start (or where the row ends).
            if (area.x > footprint.x && (area.x - footprint.x) % 2) {
                --area.x;
                ++area.w;
                grown = true;
            }
            int right = area.x + area.w;
            if (right < footprint.x + footprint.w && (right - footprint.x) % 2) {
                ++area.w;
                grown = true;
            }
        }
        if (static_cast<int64_t>(area.w) * area.h > pMaxPixels) return false;
    }
    return true;
}

// The commands that differ from the last played ones lie between the longest common head and
// tail of the two lists (compared one for one where the lists are as long). The areas drawn
// again are where they were and are, each grown over any stretched blit it would cut; each is
// cleared and drawn whole, so areas may overlap.
bool CommandPlayer::PlayChanges(const std::vector<Command>& pCommands, const std::vector<Vertex>& pVertices, int64_t pMaxPixels) {
    if (!_hasPlayed) return false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(_renderer, &w, &h) != 0) return false;
    const std::vector<Command>& old = _played;
    size_t oldCount = old.size(), newCount = pCommands.size();
    size_t head = 0;
    while (head < oldCount && head < newCount && SameDrawCommand(old[head], _playedVertices, pCommands[head], pVertices)) ++head;
    size_t tail = 0;
    while (tail < oldCount - head && tail < newCount - head &&
           SameDrawCommand(old[oldCount - 1 - tail], _playedVertices, pCommands[newCount - 1 - tail], pVertices))
        ++tail;
    _areaCount = 0;
    if (oldCount == newCount) {
        for (size_t i = head; i < newCount - tail; ++i) {
            if (SameDrawCommand(old[i], _playedVertices, pCommands[i], pVertices)) continue;
            AddArea(CommandPlayerFootprint(old[i], _playedVertices, w, h));
            AddArea(CommandPlayerFootprint(pCommands[i], pVertices, w, h));
        }
    } else {
        for (size_t i = head; i < oldCount - tail; ++i) AddArea(CommandPlayerFootprint(old[i], _playedVertices, w, h));
        for (size_t i = head; i < newCount - tail; ++i) AddArea(CommandPlayerFootprint(pCommands[i], pVertices, w, h));
    }
    // Areas grown over the same uncut copy (particles over a glow) are drawn once, as one.
    for (size_t a = 0; a < _areaCount; ++a)
        if (!GrowArea(_areas[a], pCommands, pVertices, w, h, pMaxPixels)) return false;
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < _areaCount && !merged; ++i)
            for (size_t j = i + 1; j < _areaCount && !merged; ++j) {
                SDL_Rect both = CommandPlayerUnion(_areas[i], _areas[j]);
                int64_t apart = static_cast<int64_t>(_areas[i].w) * _areas[i].h + static_cast<int64_t>(_areas[j].w) * _areas[j].h;
                if (static_cast<int64_t>(both.w) * both.h > apart) continue;
                _areas[i] = both;
                _areas[j] = _areas[--_areaCount];
                if (!GrowArea(_areas[i], pCommands, pVertices, w, h, pMaxPixels)) return false;
                merged = true;
            }
    }
    int64_t pixels = 0;
    for (size_t a = 0; a < _areaCount; ++a) {
        pixels += static_cast<int64_t>(_areas[a].w) * _areas[a].h;
        if (pixels > pMaxPixels) return false;
    }
    // The copies are looked up, noted as seen and baked for every command, drawn or not, as a
    // whole frame does: what is baked, and so how each part is drawn, does not depend on which
    // frames were drawn in part.
    ++_executions;
    // The pixels kept under the first command that differed hold while the commands below it
    // stay the same and are drawn as before (no copy of theirs made since).
    bool kept = _underKept && head >= _underFrom;
    for (size_t i = 0; i < pCommands.size(); ++i) {
        uint64_t bakes = _bakes;
        NoteCopy(pCommands[i], w, h);
        if (_bakes != bakes && i < _underFrom) kept = false;
    }
    _underKept = kept;
    // The largest area not inside the kept pixels keeps its own, made on the way.
    size_t keeper = SIZE_MAX;
    int64_t largest = 0;
    for (size_t a = 0; a < _areaCount; ++a) {
        int64_t size = static_cast<int64_t>(_areas[a].w) * _areas[a].h;
        if ((!_underKept || !CommandPlayerInside(_areas[a], _underArea)) && size > largest) {
            largest = size;
            keeper = a;
        }
    }
    for (size_t a = 0; a < _areaCount; ++a) {
        bool inside = _underKept && CommandPlayerInside(_areas[a], _underArea);
        Draw(pCommands, pVertices, &_areas[a], inside ? _underFrom : 0, a == keeper ? head : SIZE_MAX);
    }
    EvictBaked();
    KeepPlayed(pCommands, pVertices);
    return true;
}

}  // namespace Engine::Detail
