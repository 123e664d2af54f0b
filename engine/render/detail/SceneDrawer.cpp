/*
 * Turns a tree of UI objects into a flat, ordered list of fill, copy and triangle commands in
 * target pixels, and has a CommandPlayer draw it. Build walks the tree, skips what cannot reach
 * its clip, and notes which stretch of the list belongs to which object; Rebuild then emits chosen
 * objects again into those stretches without a walk. Emitting goes through shared caches of
 * pictures, sprite names, rasterised texts and fitted font sizes. The build counter stamps what a
 * frame uses, which decides what may be evicted, and the texture generation decides when pictures
 * are compared again. A Build has to come before Rebuild, drawing or releasing textures, since
 * these work on the lists and stamps it left.
 */
#include "engine/render/detail/SceneDrawer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "engine/assets/ImageDecodes.h"
#include "engine/core/Log.h"
#include "engine/render/Fonts.h"
#include "engine/render/TextureProvider.h"
#include "engine/render/detail/CommandPlayer.h"
#include "engine/render/detail/DrawCommand.h"
#include "engine/render/detail/TextRaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiMetrics.h"
#include "engine/ui/UiTree.h"

namespace Engine::Detail {

namespace {

// Up to this many cached texts nothing is evicted. Past twice the number, 800, EvictTexts also
// drops texts that are recent but not used in the current build.
constexpr size_t TEXT_CACHE_LIMIT = 400;
// Counted in builds, not in time: Rebuild does not advance the frame counter, so a screen that is
// only rebuilt does not age its texts.
constexpr int64_t TEXT_KEEP_FRAMES = 120;
constexpr float PI = 3.14159265358979323846f;


// One looked-up sprite name. tex is borrowed from the textures map and may be set while its own
// texture is null, when the picture could not be read or decoded, so emitters test both before
// drawing from it.
struct Sprite {
    bool found = false;
    SpriteFrame frame;
    Tex* tex = nullptr;
};

struct Rgba {
    uint8_t r, g, b, a;
};

// Out-of-range values are clamped first, then rounded to the nearest step: 0.5 gives 127.5 and so
// 128. An opacity below about 0.002 becomes 0, which the emitters treat as nothing to draw.
uint8_t ToByte(float pValue) { return static_cast<uint8_t>(std::lround(std::clamp(pValue, 0.0f, 1.0f) * 255)); }
Rgba ToRgba(Color pColor) { return {ToByte(pColor.r), ToByte(pColor.g), ToByte(pColor.b), ToByte(pColor.a)}; }

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The smallest rectangle around both. An empty rectangle still counts with its position, so
// callers that have nothing to add must leave it out instead of passing zeros.
Rect Union(const Rect& pA, const Rect& pB) {
    float x0 = std::min(pA.x, pB.x), y0 = std::min(pA.y, pB.y);
    float x1 = std::max(pA.x + pA.w, pB.x + pB.w), y1 = std::max(pA.y + pA.h, pB.y + pB.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The axis-aligned bounds of pRect under pTransform (exact for turned rectangles' corners).
Rect Transformed(const Affine2& pTransform, const Rect& pRect) {
    // All four corners are mapped because under a rotation any of them can become the leftmost or
    // topmost one; two opposite corners would give bounds that are too small.
    return BoundsOf({pTransform.Apply({pRect.x, pRect.y}), pTransform.Apply({pRect.x, pRect.y + pRect.h}),
                     pTransform.Apply({pRect.x + pRect.w, pRect.y + pRect.h}), pTransform.Apply({pRect.x + pRect.w, pRect.y})});
}

// Rounds the edges, not the position and the size, so rectangles sharing an edge stay flush. From
// 10.4 with width 5.3 the edges become 10 and 16, giving width 6 where rounding the width alone
// would give 5; a neighbour starting at 15.7 also starts at 16.
IntRect RoundRect(const Rect& pRect) {
    const Rect& r = pRect;
    int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Reads the pixels as 32-bit values with alpha in the top byte, so the surface must be ARGB8888.
// If it cannot be locked the answer is false, which merely treats the picture as one that needs
// blending.
bool IsOpaque(SDL_Surface* pSurface) {
    if (SDL_LockSurface(pSurface) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < pSurface->h && opaque; ++y) {
        // Rows are found by pitch, in bytes, because a row may be padded beyond its width of
        // pixels.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pSurface->pixels) + y * pSurface->pitch);
        for (int x = 0; x < pSurface->w; ++x)
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(pSurface);
    return opaque;
}


// Folds bytes in one at a time, xor and then multiply, so the same values in another order hash
// differently.
struct Hasher {
    uint64_t value = 1469598103934665603ull;
    void Bytes(const void* pData, size_t pSize) {
        const uint8_t* p = static_cast<const uint8_t*>(pData);
        for (size_t i = 0; i < pSize; ++i) {
            value ^= p[i];
            value *= 1099511628211ull;
        }
    }
    // Hashes the value's raw bytes. Structs with padding should be added field by field, as Hash
    // does for commands, since padding bytes can differ between equal values.
    template <class T>
    void Add(const T& pValue) {
        Bytes(&pValue, sizeof(pValue));
    }
};

}  // namespace

// Owns the textures, surfaces and cached texts, but only borrows the renderer. The command list,
// the vertex list and the placements describe one build together: the placements' ranges follow
// each other without gaps in drawing order, and Rebuild has to keep it so when an object's command
// count changes.
struct SceneDrawer::Impl {
    using TextKey = std::tuple<std::string, int, int, int, int, uint32_t, std::string>;  // font, px, wrap, align, spacing, rgb, text
    using FitKey = std::tuple<std::string, int, int, int, int, int, std::string>;  // font, max, min, wrap, w, h, text

    // A text laid out and rasterised for one font, size, wrap, alignment, spacing and colour. The
    // texture may be null while the block is still valid, which the caret needs. The Tex gets no
    // kept pixels here, so destroying the texture is all that freeing an entry takes.
    struct TextEntry {
        Tex tex;
        TextBlock block;
        int64_t lastUsed = 0;
    };

    SDL_Renderer* renderer;
    bool bake;
    CommandPlayer player;
    std::vector<Command> commands;
    // Commands refer to this list by index and count, not by pointer, so it may reallocate while a
    // frame is being emitted.
    std::vector<Vertex> vertices;
    // A Tex keeps its address when its picture is replaced, as LoadTexture refills it in place;
    // sprites and commands may hold pointers to it until ReleaseUnused erases the entry.
    std::map<std::string, std::unique_ptr<Tex>> textures;  // "<provider>:<texture>"
    std::map<std::string, Sprite> sprites;
    // Keyed by tuples looked up with references (std::less<>): no string is copied to find one.
    std::map<TextKey, TextEntry, std::less<>> texts;
    std::map<FitKey, int, std::less<>> fits;
    // The texture generation the last Build saw. A Tex whose checked value equals it is used
    // without reading its bytes again.
    uint64_t generation = 0;
    // Counts builds, starting at 1 for the first. Rebuild leaves it alone, so what a rebuilt
    // object uses is stamped as used in the current frame.
    int64_t frame = 0;
    // Pictures and texts draw their ids from this one series, so an id names one picture across
    // both. Starting at 1 leaves 0 to commands without a texture.
    uint32_t nextId = 1;
    uint64_t signature = 0;
    CanvasMapping mapping;
    std::vector<IntRect> clips;  // the clips of the graphic being emitted
    bool cull = true;
    // What the children of an object may cover, in that object's child space, as measured in
    // the frame noted (entries of earlier frames are measured again in place: no allocation).
    struct ChildExtentEntry {
        int64_t frame = 0;
        std::optional<Rect> extent;
    };
    // Keyed by address without owning the object. An address reused by a new object does no harm,
    // because an entry from an earlier frame is measured again before its extent is used.
    std::unordered_map<const GameObject*, ChildExtentEntry> childExtents;
    size_t childExtentsMeasured = 0;  // this frame
    // Each object the last build walked, with its placement and its own commands' range, in
    // drawing order; and found by object.
    struct Placed {
        // A full copy of the placement, so Rebuild can emit the object again without walking its
        // ancestors. begin and end are positions in commands, end exclusive; they are equal for an
        // object that drew nothing.
        UiNodeState state;
        uint32_t begin = 0, end = 0;
    };
    std::vector<Placed> placed;
    // Sorted by object address at the end of Build, so Rebuild can find an object by binary
    // search; the second value is its position in placed.
    std::vector<std::pair<const GameObject*, uint32_t>> placedIndex;
    std::vector<Command> fresh;  // an object's commands built again
    size_t liveVertices = 0;     // the vertices of the last build
    // Mixed into the signature by a Rebuild that changed something. It only counts up, so going
    // back to an earlier picture through Rebuild still registers as a change.
    uint64_t rebuilds = 0;

    Impl(SDL_Renderer* pRenderer, bool pBake) : renderer(pRenderer), bake(pBake), player(pRenderer, pBake) {}

    // Textures belong to the SDL renderer they were made with, so this has to run while that
    // renderer still exists. The baked copies go first, ahead of the pictures they were made from.
    ~Impl() {
        player.DropBaked();
        for (auto& [key, tex] : textures) {
            if (tex->texture) SDL_DestroyTexture(tex->texture);
            if (tex->pixels) SDL_FreeSurface(tex->pixels);
        }
        for (auto& [key, entry] : texts)
            if (entry.tex.texture) SDL_DestroyTexture(entry.tex.texture);
    }

    // The pointers are reset because LoadTexture refills the same Tex: if the new decode fails, a
    // null texture makes the emitters fall back to plain colour. Kept pixels that are a view of a
    // streaming texture do not own their memory, so freeing that surface releases only its header.
    void FreeTex(Tex& pTex) {
        if (pTex.texture) SDL_DestroyTexture(pTex.texture);
        if (pTex.pixels) SDL_FreeSurface(pTex.pixels);
        pTex.texture = nullptr;
        pTex.pixels = nullptr;
    }

    // A texture already decoded stays as long as its provider hands out the same bytes: a bundle
    // load changes the texture generation but rarely the pictures already on the screen.
    Tex* LoadTexture(int pProvider, const std::string& pKey) {
        std::string key = std::to_string(pProvider) + ":" + pKey;
        auto it = textures.find(key);
        // A failed picture is also returned here: it was marked as checked, so it is neither read
        // nor logged again until the generation changes. The result is thus not null, but its
        // texture may be.
        if (it != textures.end() && it->second->checked == generation) return it->second.get();
        std::optional<std::vector<uint8_t>> bytes = Textures::LoadPng(pProvider, pKey);
        // Unreadable bytes get hash 0. The reuse test below also asks for bytes and a live
        // texture, so that 0 cannot keep an old picture, and a picture that failed earlier gets
        // another try.
        uint64_t hash = bytes ? std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())) : 0;
        if (it != textures.end()) {
            Tex& tex = *it->second;
            tex.checked = generation;
            if (bytes && tex.texture && tex.contentHash == hash) return &tex;
            // Has to run before the id changes, since the baked copies are found by the old one.
            player.DropBakedOf(tex.id);
            FreeTex(tex);
            tex.id = nextId++;  // what was baked from the old picture is not this one
            Decode(tex, pKey, bytes);
            tex.contentHash = hash;
            return &tex;
        }
        auto tex = std::make_unique<Tex>();
        tex->id = nextId++;
        tex->checked = generation;
        tex->contentHash = hash;
        Decode(*tex, pKey, bytes);
        return textures.emplace(key, std::move(tex)).first->second.get();
    }

    void Decode(Tex& pTex, const std::string& pKey, const std::optional<std::vector<uint8_t>>& pBytes) {
        if (!pBytes) {
            Log::Error("texture '" + pKey + "' cannot be read");
            return;
        }
        // True means the bytes were dealt with, even if decoding failed and was logged, so the
        // general path below must not try them a second time.
        if (DecodeIntoTexture(pTex, pKey, *pBytes)) return;
        SDL_Surface* decoded = ImageDecodes::Decode(pBytes->data(), pBytes->size(), pKey);
        SDL_Surface* argb = decoded ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        if (decoded) SDL_FreeSurface(decoded);
        if (argb) {
            pTex.opaque = IsOpaque(argb);
            pTex.texture = SDL_CreateTextureFromSurface(renderer, argb);
            pTex.w = argb->w;
            pTex.h = argb->h;
            // With baking, the Tex takes over the converted surface and FreeTex frees it later;
            // without it the surface has served its purpose once the texture is made.
            if (bake)
                pTex.pixels = argb;
            else
                SDL_FreeSurface(argb);
        }
        if (pTex.texture) {
            SDL_SetTextureBlendMode(pTex.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(pTex.texture, SDL_ScaleModeLinear);
        } else {
            Log::Error("texture '" + pKey + "' cannot be decoded: " + IMG_GetError());
        }
    }

    // A QOI picture (the bundles' pages, the built-in art) is decoded straight into a streaming
    // texture's pixels: no picture-sized surface is filled, converted and copied on the way. The
    // software renderer's streaming texture is a surface whose pixels stay where Lock found them,
    // so where copies are baked the kept pixels are a view of the texture, not a second picture.
    // False when the bytes are no QOI picture or no texture could be made (nothing decoded yet).
    bool DecodeIntoTexture(Tex& pTex, const std::string& pKey, const std::vector<uint8_t>& pBytes) {
        int w = 0, h = 0;
        if (!ImageDecodes::IsQoi(pBytes.data(), pBytes.size()) ||
            !ImageDecodes::PngSize(pBytes.data(), pBytes.size(), &w, &h))
            return false;
        SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        void* pixels = nullptr;
        int pitch = 0;
        // A texture that was created but cannot be locked is destroyed before returning false, so
        // the general path starts with nothing left over.
        if (!texture || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
            if (texture) SDL_DestroyTexture(texture);
            return false;
        }
        bool decoded = ImageDecodes::DecodeQoiInto(pBytes.data(), pBytes.size(), pKey, pixels, pitch);
        // Wraps the locked pixels without copying them. The opacity scan has to happen before the
        // unlock, as SDL promises the locked pointer only until then.
        SDL_Surface* view =
            decoded ? SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888) : nullptr;
        if (view) pTex.opaque = IsOpaque(view);
        SDL_UnlockTexture(texture);
        if (!decoded) {
            SDL_DestroyTexture(texture);
            Log::Error("texture '" + pKey + "' cannot be decoded: " + SDL_GetError());
            // The bytes were a QOI picture that failed to decode. True keeps Decode from trying
            // them again; pTex is left without a texture.
            return true;
        }
        pTex.texture = texture;
        pTex.w = w;
        pTex.h = h;
        if (bake)
            pTex.pixels = view;
        else if (view)
            SDL_FreeSurface(view);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        return true;
    }

    // Misses are cached too, so an unknown name is looked up and warned about once, until the
    // sprites are cleared by a new texture generation or a release. The reference holds only until
    // that clearing.
    Sprite& ResolveSprite(const std::string& pName) {
        auto it = sprites.find(pName);
        if (it != sprites.end()) return it->second;
        Sprite sprite;
        if (auto found = Textures::FindSprite(pName)) {
            sprite.found = true;
            sprite.frame = found->frame;
            sprite.tex = LoadTexture(found->provider, found->frame.texture);
        } else {
            Log::Warning("sprite '" + pName + "' not found; drawing its colour only");
        }
        return sprites.emplace(pName, sprite).first->second;
    }

    // Reports a missing font once per name, with bold and regular sharing the one message. The
    // name is entered in the set only when the path is empty, because the insert is the second
    // half of the test. Callers get the empty path back and draw nothing.
    const std::string& FontPath(const std::string& pName, bool pBold) {
        const std::string& path = Fonts::ResolvePath(pName, pBold);
        if (path.empty() && missingFonts.insert(pName).second) {
            std::string message = "no font file found for '";
            message += pName;
            message += "'";
            Log::Error(message);
        }
        return path;
    }
    std::set<std::string> missingFonts;

    TextEntry* GetText(const std::string& pFont, int pPx, int pWrap, int pAlign, float pSpacing, uint32_t pRgb,
                       const std::string& pText) {
        // Line spacing becomes whole thousandths so that it can be part of an exact key: 1.2 is
        // stored as 1200.
        int spacing = static_cast<int>(std::lround(pSpacing * 1000));
        auto it = texts.find(std::forward_as_tuple(pFont, pPx, pWrap, pAlign, spacing, pRgb, pText));
        if (it == texts.end()) {
            TextKey key{pFont, pPx, pWrap, pAlign, spacing, pRgb, pText};
            TTF_Font* font = GetFont(pFont, pPx);
            // A font that cannot be opened is not cached, so the next emission of the text tries
            // again.
            if (!font) return nullptr;
            TextEntry entry;
            entry.block = LayoutText(font, pText, pWrap, pSpacing, pAlign);
            // Without a surface the entry is cached all the same: its block still places the
            // caret, and the layout is not repeated in later frames.
            if (SDL_Surface* surface = RasterText(font, pText, entry.block, pRgb)) {
                entry.tex.texture = SDL_CreateTextureFromSurface(renderer, surface);
                entry.tex.w = surface->w;
                entry.tex.h = surface->h;
                SDL_FreeSurface(surface);
                if (entry.tex.texture) {
                    SDL_SetTextureBlendMode(entry.tex.texture, SDL_BLENDMODE_BLEND);
                    SDL_SetTextureScaleMode(entry.tex.texture, SDL_ScaleModeLinear);
                }
            }
            entry.tex.id = nextId++;
            it = texts.emplace(key, std::move(entry)).first;
        }
        // Stamped on hits as well as on new entries. EvictTexts spares what carries the current
        // frame, and the commands being built point at this entry's Tex.
        it->second.lastUsed = frame;
        return &it->second;
    }

    int BestFit(const std::string& pFont, int pMax, int pMin, bool pWrap, int pBoxW, int pBoxH, float pSpacing,
                const std::string& pText) {
        auto it = fits.find(std::forward_as_tuple(pFont, pMax, pMin, pWrap ? 1 : 0, pBoxW, pBoxH, pText));
        if (it != fits.end()) return it->second;
        FitKey key{pFont, pMax, pMin, pWrap ? 1 : 0, pBoxW, pBoxH, pText};
        // Without a font any size counts as fitting, so the search ends at the largest; GetText
        // then fails for the same font and nothing is drawn.
        auto fitsInside = [&](int pPx) {
            TTF_Font* font = GetFont(pFont, pPx);
            if (!font) return true;
            TextBlock block = LayoutText(font, pText, pWrap ? pBoxW : 0, pSpacing, -1);
            return block.width <= pBoxW && block.height <= pBoxH;
        };
        // Binary search for the largest size that fits, taking for granted that a smaller size
        // fits wherever a larger one does. From 10 to 40 with 22 as the largest fit: 40 fails,
        // then 24 fails, 16, 20 and 22 fit, 23 fails, and 22 is returned. When nothing fits, best
        // stays at the smallest size.
        int lo = std::min(pMin, pMax), hi = pMax, best = lo;
        // Most strings fit at the largest size: one measure there instead of one per halving, each
        // of a size whose glyphs are not yet known (the first frame that shows the text pays them).
        if (lo < hi) {
            if (fitsInside(hi)) {
                best = hi;
                lo = hi + 1;
            } else {
                --hi;
            }
        }
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (fitsInside(mid)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        // Emptied whole instead of by age: the values are plain numbers that nothing points into,
        // so the only cost is measuring again.
        if (fits.size() > 1000) fits.clear();
        fits.emplace(key, best);
        return best;
    }

    // ---- culling ----

    // A text's block as the layout measures it, placed as EmitText places it. Glyphs are drawn at
    // the target's pixel size, which wraps and measures a little differently: a line of slack.
    static Rect TextExtent(const Text& pText, const Rect& pRect) {
        UiMetrics* metrics = UiMetrics::Current();
        if (!metrics || pText.text().empty()) return pRect;
        Vec2 size = metrics->MeasureText(pText, pText.wrap() ? pRect.w : 0);
        // The slack is one line plus a tenth of the longer side. A 200 by 20 block at font size 20
        // and spacing 1 gets 20 + 20 = 40 on each side. Too little would let culling remove a text
        // that still shows.
        float slack = pText.fontSize() * std::max(1.0f, pText.lineSpacing()) + 0.1f * std::max(size.x, size.y);
        // The alignment runs from -1 over 0 to 1, so the factor is 0, one half or 1 of the free
        // width. Here y grows upwards: a positive vertical alignment puts the block at the top
        // edge.
        float x = pRect.x + (pRect.w - size.x) * (pText.HorizontalAlign() + 1) / 2.0f;
        int valign = pText.VerticalAlign();
        float y = valign > 0 ? pRect.y + pRect.h - size.y : valign == 0 ? pRect.y + (pRect.h - size.y) / 2 : pRect.y;
        return Union(pRect, {x - slack, y - slack, size.x + 2 * slack, size.y + 2 * slack});
    }

    // What an object's own graphics may cover, in its parent's space before its own scale and
    // rotation: its rectangle, a text's block where it runs over it, live particles and lines.
    static Rect OwnExtent(const GameObject& pObject, const Rect& pRect) {
        // Has to cover whatever the emitters may draw for the object, or culling would drop
        // visible graphics; too large only costs some commands. Disabled components are left out
        // because EmitObject skips them as well.
        Rect extent = pRect;
        for (auto& component : pObject.components()) {
            if (!component->enabled()) continue;
            if (auto* text = dynamic_cast<const Text*>(component.get())) {
                extent = Union(extent, TextExtent(*text, pRect));
            } else if (auto* particles = dynamic_cast<const ParticleSystem*>(component.get())) {
                if (auto bounds = particles->Bounds()) {
                    Vec2 pivot = PivotPoint(pObject, pRect);
                    extent = Union(extent, {pivot.x + bounds->x, pivot.y + bounds->y, bounds->w, bounds->h});
                }
            } else if (auto* line = dynamic_cast<const LineRenderer*>(component.get())) {
                if (auto bounds = line->Bounds()) {
                    Vec2 pivot = PivotPoint(pObject, pRect);
                    extent = Union(extent, {pivot.x + bounds->x, pivot.y + bounds->y, bounds->w, bounds->h});
                }
            }
        }
        return extent;
    }

    // The pivot is a fraction of the rectangle: 0.5 in a rectangle from 10 with width 100 is 60.
    // Particles and lines give their positions relative to this point.
    static Vec2 PivotPoint(const GameObject& pObject, const Rect& pRect) {
        Vec2 pivot = pObject.rect().pivot;
        return {pRect.x + pRect.w * pivot.x, pRect.y + pRect.h * pivot.y};
    }

    // The object with everything below it, in its parent's space (rotated or scaled objects
    // conservatively, by the bounds of their turned extent).
    Rect SubtreeExtent(const GameObject& pObject, Vec2 pParentSize) {
        // Calls ChildExtent, which calls this again for the children, so the recursion covers the
        // whole subtree. Children may lie outside their parent, hence the union instead of the
        // parent's rectangle alone. Their extents are measured from the rectangle's low corner and
        // are moved by its position to reach the parent's space.
        const RectTransform& transform = pObject.rect();
        Rect rect = transform.RectInParent(pParentSize);
        Rect extent = OwnExtent(pObject, rect);
        if (pObject.ChildCount() > 0)
            if (auto inner = ChildExtent(pObject, {rect.w, rect.h}))
                extent = Union(extent, {inner->x + rect.x, inner->y + rect.y, inner->w, inner->h});
        // Skips mapping four corners for the plain case, where the local transform would leave the
        // extent as it is.
        if (transform.localScale.x == 1 && transform.localScale.y == 1 && transform.rotation == 0) return extent;
        return Transformed(UiTree::LocalTransform(transform, rect), extent);
    }

    // Computed once per object and frame: each object's children are asked for by its own
    // visit and, through the subtree above, by every ancestor's.
    std::optional<Rect> ChildExtent(const GameObject& pObject, Vec2 pSize) {
        // The size is not part of the lookup, so callers within one build have to pass the same
        // size for the same object.
        auto it = childExtents.find(&pObject);
        if (it != childExtents.end() && it->second.frame == frame) return it->second.extent;
        // Stays empty when there is no active child. That answer is cached too, and makes Build
        // skip the walk below the object.
        std::optional<Rect> extent;
        for (auto& child : pObject.children()) {
            if (!child->activeSelf() || child->IsDestroyed()) continue;
            Rect sub = SubtreeExtent(*child, pSize);
            extent = extent ? Union(*extent, sub) : sub;
        }
        ++childExtentsMeasured;
        ChildExtentEntry& entry = childExtents[&pObject];  // found again: the walk below may rehash
        entry.frame = frame;
        entry.extent = extent;
        return extent;
    }

    // Clips are rounded to whole pixels when drawing, and edges filter into the next pixel:
    // a pixel of margin keeps culling from changing the picture.
    static bool Reaches(const Rect& pBounds, const Rect& pRegion) {
        // An empty region shows nothing, though the margin below would still let neighbours reach
        // it. The comparisons are strict: for a region starting at 100, bounds ending at 99.5
        // reach it and bounds ending at 99 do not.
        if (pRegion.w <= 0 || pRegion.h <= 0) return false;
        return pBounds.x < pRegion.x + pRegion.w + 1 && pBounds.x + pBounds.w > pRegion.x - 1 &&
               pBounds.y < pRegion.y + pRegion.h + 1 && pBounds.y + pBounds.h > pRegion.y - 1;
    }

    // ---- emitting ----

    void SetClips(const UiNodeState& pState, bool pInvert) {
        // Sets the clips that Push stamps on commands, so an emitter has to call this before its
        // first Push. Without an inverted mask there is exactly one clip, which EmitText relies
        // on.
        clips.clear();
        if (!pInvert || !pState.masked) {
            clips.push_back(RoundRect(pState.clip));
            return;
        }
        IntRect outer = RoundRect(pState.maskOuterClip);
        IntRect hole = RoundRect(IntersectRects(pState.maskRect, pState.maskOuterClip));
        if (hole.w <= 0 || hole.h <= 0) {
            clips.push_back(outer);
            return;
        }
        int ox1 = outer.x + outer.w, oy1 = outer.y + outer.h, hx1 = hole.x + hole.w, hy1 = hole.y + hole.h;
        // Cuts the outer clip minus the hole into full-width bands before and after it and two
        // pieces beside it, which do not overlap, so blended graphics are not drawn twice. An
        // outer 0,0,100,100 with a hole 20,30,40,50 gives 0,0,100,30, then 0,80,100,20, then
        // 0,30,20,50 and 60,30,40,50.
        IntRect bands[4] = {{outer.x, outer.y, outer.w, hole.y - outer.y},
                            {outer.x, hy1, outer.w, oy1 - hy1},
                            {outer.x, hole.y, hole.x - outer.x, hole.h},
                            {hx1, hole.y, ox1 - hx1, hole.h}};
        // Bands without area are dropped. When the hole fills the outer clip no band is left, and
        // Push then adds no command.
        for (const IntRect& band : bands)
            if (band.w > 0 && band.h > 0) clips.push_back(band);
    }

    // Adds one copy of the command per clip, so a graphic around a mask's hole may take up to
    // four. Triangle copies share one range of vertices.
    void Push(Command pCommand) {
        for (const IntRect& clip : clips) {
            pCommand.clip[0] = clip.x;
            pCommand.clip[1] = clip.y;
            pCommand.clip[2] = clip.w;
            pCommand.clip[3] = clip.h;
            commands.push_back(pCommand);
        }
    }

    void Quad(const UiNodeState& pState, Rect pLocal, Tex* pTex, const float pSrc[4], Rgba pColor) {
        if (pLocal.w <= 0 || pLocal.h <= 0 || pColor.a == 0) return;
        const Affine2& m = pState.toTarget;
        Command c;
        c.r = pColor.r;
        c.g = pColor.g;
        c.b = pColor.b;
        c.a = pColor.a;
        if (pTex) {
            // Marks the picture as used in this frame, which keeps ReleaseUnused from freeing it
            // while the commands refer to it.
            pTex->lastUsed = frame;
            c.texture = pTex->texture;
            c.tex = pTex;
            c.textureId = pTex->id;
            c.opaqueTexture = pTex->opaque;
            std::copy(pSrc, pSrc + 4, c.src);
        }
        if (m.IsAxisAligned()) {
            Vec2 p0 = m.Apply({pLocal.x, pLocal.y}), p1 = m.Apply({pLocal.x + pLocal.w, pLocal.y + pLocal.h});
            c.kind = pTex ? Command::Kind::Copy : Command::Kind::Fill;
            // Ordering the corners loses any mirroring, so it is recorded in flip. Local y grows
            // upwards and target y downwards, which makes a negative m.d the upright case and a
            // positive one the vertical flip.
            c.dst[0] = std::min(p0.x, p1.x);
            c.dst[1] = std::min(p0.y, p1.y);
            c.dst[2] = std::max(p0.x, p1.x);
            c.dst[3] = std::max(p0.y, p1.y);
            c.flip = (m.a < 0 ? 1 : 0) | (m.d > 0 ? 2 : 0);
            Push(c);
            return;
        }
        // Corners go bottom left, top left, top right, bottom right, and uv follows the same
        // order: the local bottom pairs with the larger v because texture rows run downwards.
        // Changing one list without the other would turn the picture.
        Vec2 corners[4] = {{pLocal.x, pLocal.y}, {pLocal.x, pLocal.y + pLocal.h}, {pLocal.x + pLocal.w, pLocal.y + pLocal.h},
                           {pLocal.x + pLocal.w, pLocal.y}};
        Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        if (pTex && pTex->w > 0 && pTex->h > 0) {
            float u0 = pSrc[0] / pTex->w, v0 = pSrc[1] / pTex->h;
            float u1 = (pSrc[0] + pSrc[2]) / pTex->w, v1 = (pSrc[1] + pSrc[3]) / pTex->h;
            uv[0] = {u0, v1};
            uv[1] = {u0, v0};
            uv[2] = {u1, v0};
            uv[3] = {u1, v1};
        }
        c.kind = Command::Kind::Geometry;
        c.firstVertex = static_cast<uint32_t>(vertices.size());
        // Two triangles sharing the diagonal from corner 0 to corner 2. Each vertex carries the
        // colour itself.
        for (int index : {0, 1, 2, 0, 2, 3}) {
            Vec2 p = m.Apply(corners[index]);
            vertices.push_back({p.x, p.y, pColor.r, pColor.g, pColor.b, pColor.a, uv[index].x, uv[index].y});
        }
        c.vertexCount = 6;
        Push(c);
    }

    // A fan of triangles from pPoints[0] over pPoints[1..]; texture coordinates from pLocal -> pSrc.
    void Fan(const UiNodeState& pState, const std::vector<Vec2>& pPoints, Rect pLocal, Tex* pTex, const float pSrc[4],
             Rgba pColor) {
        if (pPoints.size() < 3 || pColor.a == 0) return;
        Command c;
        c.kind = Command::Kind::Geometry;
        c.r = pColor.r;
        c.g = pColor.g;
        c.b = pColor.b;
        c.a = pColor.a;
        if (pTex) {
            pTex->lastUsed = frame;
            c.texture = pTex->texture;
            c.textureId = pTex->id;
        }
        auto vertex = [&](Vec2 p) {
            Vec2 at = pState.toTarget.Apply(p);
            float u = 0, v = 0;
            if (pTex && pTex->w > 0 && pTex->h > 0) {
                // Maps a point by its place within pLocal, so a polygon that covers part of the
                // rectangle shows just the matching part of the picture. v is turned over, as
                // local y runs upwards and texture rows downwards.
                u = (pSrc[0] + (p.x - pLocal.x) / pLocal.w * pSrc[2]) / pTex->w;
                v = (pSrc[1] + (1 - (p.y - pLocal.y) / pLocal.h) * pSrc[3]) / pTex->h;
            }
            vertices.push_back({at.x, at.y, pColor.r, pColor.g, pColor.b, pColor.a, u, v});
        };
        c.firstVertex = static_cast<uint32_t>(vertices.size());
        // Each neighbouring pair of outer points makes a triangle with the first point: 5 points
        // give 3 triangles and 9 vertices.
        for (size_t i = 1; i + 1 < pPoints.size(); ++i) {
            vertex(pPoints[0]);
            vertex(pPoints[i]);
            vertex(pPoints[i + 1]);
        }
        c.vertexCount = static_cast<uint32_t>(vertices.size()) - c.firstVertex;
        Push(c);
    }

    // Outlines the filled sector for Fan: the centre, the edge point at the start angle, the
    // corners the sweep passes, and the edge point at its end. For a 100 by 100 rectangle, origin
    // 0, amount 0.5 and not clockwise, that is 50,50, then 50,0, 100,0, 100,100 and 50,100: the
    // right half. Filled calls it with amounts strictly between 0 and 1.
    static std::vector<Vec2> RadialPolygon(Rect pRect, int pOrigin, float pAmount, bool pClockwise) {
        Vec2 centre{pRect.x + pRect.w / 2, pRect.y + pRect.h / 2};
        float hw = pRect.w / 2, hh = pRect.h / 2;
        static const float STARTS[4] = {-90, 0, 90, 180};  // bottom, right, top, left
        float start = STARTS[std::clamp(pOrigin, 0, 3)] * PI / 180;
        float sweep = pAmount * 2 * PI * (pClockwise ? -1 : 1);
        // Follows a ray from the centre to the nearer of the vertical and horizontal edges. Where
        // the ray runs almost parallel to one pair, that distance becomes huge instead of a
        // division by nearly zero, and the other pair decides.
        auto boundary = [&](float pAngle) {
            float cs = std::cos(pAngle), sn = std::sin(pAngle);
            float tx = std::fabs(cs) > 1e-6f ? hw / std::fabs(cs) : 1e30f;
            float ty = std::fabs(sn) > 1e-6f ? hh / std::fabs(sn) : 1e30f;
            float t = std::min(tx, ty);
            return Vec2{centre.x + cs * t, centre.y + sn * t};
        };
        std::vector<std::pair<float, Vec2>> stops;  // distance along the sweep
        Vec2 corners[4] = {{pRect.x + pRect.w, pRect.y + pRect.h}, {pRect.x, pRect.y + pRect.h}, {pRect.x, pRect.y},
                           {pRect.x + pRect.w, pRect.y}};
        for (const Vec2& corner : corners) {
            float angle = std::atan2(corner.y - centre.y, corner.x - centre.x);
            float along = (angle - start) * (pClockwise ? -1 : 1);
            // Brings the corner's distance into one turn, measured in the sweep's own direction. A
            // corner right at the start or the end is left out below, because the edge points
            // already supply it and it would add only an empty triangle.
            along = std::fmod(along, 2 * PI);
            if (along < 0) along += 2 * PI;
            if (along > 0 && along < std::fabs(sweep)) stops.emplace_back(along, corner);
        }
        std::sort(stops.begin(), stops.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<Vec2> points{centre, boundary(start)};
        for (auto& stop : stops) points.push_back(stop.second);
        points.push_back(boundary(start + sweep));
        return points;
    }

    void EmitImage(const UiNodeState& pState, Image& pImage) {
        Color color = pImage.DrawColor();
        color.a *= pState.alpha;
        Rgba rgba = ToRgba(color);
        if (rgba.a == 0) return;
        Tex* tex = nullptr;
        float src[4] = {0, 0, 0, 0};
        const int* spriteBorder = nullptr;
        if (!pImage.activeSprite().empty()) {
            Sprite& sprite = ResolveSprite(pImage.activeSprite());
            if (sprite.tex && sprite.tex->texture) {
                tex = sprite.tex;
                const SpriteFrame& f = sprite.frame;
                // A frame without a size stands for the whole texture.
                bool whole = f.w <= 0 || f.h <= 0;
                src[0] = whole ? 0.0f : static_cast<float>(f.x);
                src[1] = whole ? 0.0f : static_cast<float>(f.y);
                src[2] = static_cast<float>(whole ? tex->w : f.w);
                src[3] = static_cast<float>(whole ? tex->h : f.h);
                spriteBorder = f.border;
            }
        }
        SetClips(pState, pImage.invertMask());
        Rect r = pState.rect;
        // Shrinks the rectangle to the picture's proportions and shares out the freed space by the
        // pivot. A square picture in a 200 by 100 rectangle with pivot 0.5 becomes 100 wide and
        // moves 50 to the right. The height tests guard the two divisions.
        if (tex && pImage.preserveAspect() && pImage.type() != Image::Type::Sliced && src[3] > 0 && r.h > 0) {
            float aspect = src[2] / src[3];
            Vec2 pivot = pState.object->rect().pivot;
            if (r.w / r.h > aspect) {
                float w = r.h * aspect;
                r.x += (r.w - w) * pivot.x;
                r.w = w;
            } else {
                float h = r.w / aspect;
                r.y += (r.h - h) * pivot.y;
                r.h = h;
            }
        }
        switch (pImage.type()) {
            case Image::Type::Simple: Quad(pState, r, tex, src, rgba); break;
            case Image::Type::Sliced: Sliced(pState, pImage, r, tex, src, spriteBorder, rgba); break;
            case Image::Type::Filled: Filled(pState, pImage, r, tex, src, rgba); break;
        }
    }

    // Each live particle as its sprite's whole frame (or a filled square) centred on its place.
    void EmitParticles(const UiNodeState& pState, const ParticleSystem& pSystem) {
        if (pSystem.particleCount() == 0) return;
        Tex* tex = nullptr;
        float src[4] = {0, 0, 0, 0};
        if (const std::string& name = pSystem.settings().sprite; !name.empty()) {
            Sprite& sprite = ResolveSprite(name);
            if (sprite.tex && sprite.tex->texture) {
                tex = sprite.tex;
                const SpriteFrame& f = sprite.frame;
                bool whole = f.w <= 0 || f.h <= 0;
                src[0] = whole ? 0.0f : static_cast<float>(f.x);
                src[1] = whole ? 0.0f : static_cast<float>(f.y);
                src[2] = static_cast<float>(whole ? tex->w : f.w);
                src[3] = static_cast<float>(whole ? tex->h : f.h);
            }
        }
        // Particles stay inside the object's normal clip; only images can draw around a mask.
        SetClips(pState, false);
        Vec2 pivot = PivotPoint(*pState.object, pState.rect);
        for (const ParticleSystem::Particle& particle : pSystem.particles()) {
            Color color = pSystem.ColorOf(particle);
            color.a *= pState.alpha;
            float size = pSystem.SizeOf(particle);
            Vec2 at = pivot + particle.position;
            // The quad is centred on the particle: pivot 50,50, position 10,0 and size 8 give a
            // square from 56,46. Quad drops particles that have no size or have faded out.
            Quad(pState, {at.x - size / 2, at.y - size / 2, size, size}, tex, src, ToRgba(color));
        }
    }

    // The line's triangles from its pivot, each vertex in its own colour and the object's opacity.
    void EmitLine(const UiNodeState& pState, const LineRenderer& pLine) {
        const std::vector<LineRenderer::Vertex>& triangles = pLine.Triangles();
        if (triangles.empty()) return;
        SetClips(pState, false);
        Vec2 pivot = PivotPoint(*pState.object, pState.rect);
        Command c;
        c.kind = Command::Kind::Geometry;
        c.firstVertex = static_cast<uint32_t>(vertices.size());
        // Vertices are added before it is known whether any of them shows. If all turn out
        // transparent, they are taken off again below, so an invisible line leaves neither a
        // command nor vertices.
        bool visible = false;
        for (const LineRenderer::Vertex& v : triangles) {
            Color color = v.color;
            color.a *= pState.alpha;
            Rgba rgba = ToRgba(color);
            visible = visible || rgba.a > 0;
            Vec2 at = pState.toTarget.Apply(pivot + v.position);
            vertices.push_back({at.x, at.y, rgba.r, rgba.g, rgba.b, rgba.a, 0, 0});
        }
        if (!visible) {
            vertices.resize(c.firstVertex);
            return;
        }
        c.vertexCount = static_cast<uint32_t>(vertices.size()) - c.firstVertex;
        Push(c);
    }

    void Sliced(const UiNodeState& pState, const Image& pImage, Rect pRect, Tex* pTex, const float pSrc[4], const int* pBorder,
                Rgba pColor) {
        Rect r = pRect;
        float border[4];  // left, bottom, right, top in sprite pixels
        for (int i = 0; i < 4; ++i) {
            // A border of 0 or more set on the image wins; a negative one falls back to the
            // sprite's. Even indexes are left and right and are limited by the source width, odd
            // ones by its height.
            float own = pImage.border()[i];
            border[i] = own >= 0 ? own : pBorder ? static_cast<float>(pBorder[i]) : 0;
            border[i] = std::clamp(border[i], 0.0f, i % 2 == 0 ? pSrc[2] : pSrc[3]);
        }
        if (!pTex || (border[0] + border[1] + border[2] + border[3]) <= 0) {
            Quad(pState, r, pTex, pSrc, pColor);
            return;
        }
        // Affects only the size on screen: at a multiplier of 2 a border of 20 sprite pixels is
        // drawn 10 units wide, while the source cells below still use all 20 pixels.
        float scale = 1 / pImage.pixelsPerUnitMultiplier();
        float l = border[0] * scale, b = border[1] * scale, rt = border[2] * scale, t = border[3] * scale;
        // Borders wider than the rectangle shrink together.
        if (l + rt > r.w && l + rt > 0) {
            // Both sides keep their proportion: borders of 30 and 10 in a width of 20 give a
            // factor of 0.5 and become 15 and 5, leaving no middle column.
            float k = r.w / (l + rt);
            l *= k;
            rt *= k;
        }
        if (b + t > r.h && b + t > 0) {
            float k = r.h / (b + t);
            b *= k;
            t *= k;
        }
        float xs[4] = {r.x, r.x + l, r.x + r.w - rt, r.x + r.w};
        float ys[4] = {r.y, r.y + b, r.y + r.h - t, r.y + r.h};  // bottom to top
        float sx[4] = {pSrc[0], pSrc[0] + border[0], pSrc[0] + pSrc[2] - border[2], pSrc[0] + pSrc[2]};
        // Runs against the texture's rows to match ys. With a source of 64 rows from 0, a bottom
        // border of 8 and a top one of 16, the stops are 64, 56, 16 and 0, so the bottom cell
        // takes 8 rows from row 56.
        float sy[4] = {pSrc[1] + pSrc[3], pSrc[1] + pSrc[3] - border[1], pSrc[1] + border[3], pSrc[1]};  // bottom to top
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                if (i == 1 && j == 1 && !pImage.fillCenter()) continue;
                Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
                float cellSrc[4] = {sx[i], sy[j + 1], sx[i + 1] - sx[i], sy[j] - sy[j + 1]};
                // Borders that meet or overlap in the source leave a middle cell with no size or a
                // negative one. Cells without area on the target are dropped by Quad.
                if (cellSrc[2] <= 0 || cellSrc[3] <= 0) continue;
                Quad(pState, cell, pTex, cellSrc, pColor);
            }
    }

    void Filled(const UiNodeState& pState, const Image& pImage, Rect pRect, Tex* pTex, const float pSrc[4], Rgba pColor) {
        Rect r = pRect;
        float f = pImage.fillAmount();
        if (f <= 0) return;
        if (f >= 1) {
            Quad(pState, r, pTex, pSrc, pColor);
            return;
        }
        float src[4] = {pSrc[0], pSrc[1], pSrc[2], pSrc[3]};
        switch (pImage.fillMethod()) {
            case Image::FillMethod::Horizontal:
                // Rectangle and source are cut by the same share, so the picture is revealed and
                // not squeezed. From the right at 0.25, a width of 200 moves by 150 and keeps 50,
                // and a source 64 wide moves by 48 and keeps 16.
                if (pImage.fillOrigin() == 1) {
                    r.x += r.w * (1 - f);
                    src[0] += src[2] * (1 - f);
                }
                r.w *= f;
                src[2] *= f;
                Quad(pState, r, pTex, src, pColor);
                break;
            case Image::FillMethod::Vertical:
                if (pImage.fillOrigin() == 1) {  // from the top: the texture's top rows
                    r.y += r.h * (1 - f);
                } else {
                    // Filling from the bottom shows the picture's lower rows, which come last in
                    // the texture: at 0.25 a source of 64 rows skips 48 and keeps 16. The
                    // rectangle need not move, since its y is the bottom edge.
                    src[1] += src[3] * (1 - f);
                }
                r.h *= f;
                src[3] *= f;
                Quad(pState, r, pTex, src, pColor);
                break;
            case Image::FillMethod::Radial360:
                // Passes the uncut rectangle and source, as Fan needs them to map the polygon's
                // points to the picture.
                Fan(pState, RadialPolygon(r, pImage.fillOrigin(), f, pImage.fillClockwise()), r, pTex, pSrc, pColor);
                break;
        }
    }

    void EmitText(const UiNodeState& pState, Text& pText) {
        bool editing = pText.caretOffset() >= 0;
        // An empty text is still handled while it is edited, because its caret has to be drawn.
        if (pText.text().empty() && !editing) return;
        Color color = pText.DrawColor();
        color.a *= pState.alpha;
        const std::string& font = FontPath(pText.font(), pText.bold());
        if (font.empty()) return;
        float s = mapping.scale;
        Rect r = pState.rect;
        // Layout works in target pixels, so widths and sizes are multiplied by the canvas scale
        // here and divided by it again for placing: font size 24 at scale 1.5 is rendered at 36
        // pixels. A wrap of 0 means no wrapping, which is why a narrow wrapped text is kept at 1
        // or more.
        int wrap = pText.wrap() ? std::max(1, static_cast<int>(std::lround(r.w * s))) : 0;
        int px = std::max(1, static_cast<int>(std::lround(pText.fontSize() * s)));
        if (pText.bestFit()) {
            int minPx = std::max(1, static_cast<int>(std::lround(pText.minFontSize() * s)));
            px = BestFit(font, px, minPx, pText.wrap(), std::max(1, static_cast<int>(std::lround(r.w * s))),
                         std::max(1, static_cast<int>(std::lround(r.h * s))), pText.lineSpacing(), pText.text());
        }
        int align = pText.HorizontalAlign();
        // Glyphs are rendered in the text's colour (a tint would take the slow blit); only the
        // opacity is applied when drawing.
        Rgba rgb = ToRgba(color);
        // Opacity stays out of the key, so a fading text keeps using one texture instead of
        // rasterising a new one per step.
        uint32_t rgbKey = (uint32_t(rgb.r) << 16) | (uint32_t(rgb.g) << 8) | rgb.b;
        TextEntry* entry = GetText(font, px, wrap, align, pText.lineSpacing(), rgbKey, pText.text());
        if (!entry) return;
        const TextBlock& block = entry->block;
        float bw = block.width / s, bh = block.height / s;
        float x = r.x + (r.w - bw) * (align + 1) / 2.0f;
        int valign = pText.VerticalAlign();
        float y = valign > 0 ? r.y + r.h - bh : valign == 0 ? r.y + (r.h - bh) / 2 : r.y;

        float caretX = 0;
        size_t caretLine = 0;
        float caretW = pText.caretWidth();
        if (editing) {
            size_t offset = std::min(static_cast<size_t>(pText.caretOffset()), pText.text().size());
            // Picks the last line that begins at or before the offset, so a caret exactly at a
            // line's beginning belongs to that line and not to the end of the one before.
            for (size_t i = 0; i < block.lines.size(); ++i)
                if (block.lines[i].begin <= offset) caretLine = i;
            const TextLine& line = block.lines[caretLine];
            // An offset beyond the line's end, between two lines, puts the caret at the end of
            // this line.
            size_t end = std::min(offset, line.end);
            int prefix = MeasureWidth(GetFont(font, px), pText.text(), line.begin, end);
            caretX = x + (line.x + prefix) / s;
            // Keep the caret in view: slide the text left when it runs past the right edge.
            float overflow = caretX + caretW - (r.x + r.w);
            if (overflow > 0) {
                x -= overflow;
                caretX -= overflow;
            }
        }
        SetClips(pState, false);
        if (editing) {
            // The slid text may stick out on the left, so while editing the clip is narrowed to
            // the object's own bounds as well. A negative overlap becomes an empty clip.
            IntRect own = RoundRect(BoundsOf(pState.Corners()));
            IntRect& clip = clips.front();
            int x0 = std::max(clip.x, own.x), y0 = std::max(clip.y, own.y);
            int x1 = std::min(clip.x + clip.w, own.x + own.w), y1 = std::min(clip.y + clip.h, own.y + own.h);
            clip = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        }
        if (entry->tex.texture) {
            float src[4] = {0, 0, static_cast<float>(entry->tex.w), static_cast<float>(entry->tex.h)};
            // White leaves the glyph colours as rasterised; only the opacity comes from the
            // command.
            Quad(pState, {x, y, bw, bh}, &entry->tex, src, {255, 255, 255, rgb.a});
        }
        if (editing && pText.caretVisible()) {
            Color caret = pText.caretColor();
            caret.a *= pState.alpha;
            float lineTop = y + bh - caretLine * block.lineSkip / s;
            float lineHeight = block.lineHeight / s;
            float none[4] = {0, 0, 0, 0};
            Quad(pState, {caretX - caretW / 2, lineTop - lineHeight, caretW, lineHeight}, nullptr, none, ToRgba(caret));
        }
    }

    // The commands of one object's own graphics (not its children's), at the end of the lists.
    // Whether the object is an enabled mask.
    bool EmitObject(const UiNodeState& pState) {
        GameObject& object = *pState.object;
        auto* mask = object.GetComponent<RectMask>();
        bool hasMask = mask && mask->enabled();
        // A mask that hides its graphic suppresses every graphic on its object, but still reports
        // itself as a mask, because Build picks the region for the children from that.
        if (hasMask && !mask->showMaskGraphic()) return true;
        std::optional<Rect> own;  // target pixels, measured for the first graphic
        for (auto& component : object.components()) {
            if (!component->enabled()) continue;
            // The casts are tried in turn and stop at the first match, so a component is emitted
            // as one kind; components of other kinds draw nothing.
            auto* image = dynamic_cast<Image*>(component.get());
            auto* text = image ? nullptr : dynamic_cast<Text*>(component.get());
            auto* particles = image || text ? nullptr : dynamic_cast<ParticleSystem*>(component.get());
            auto* line = image || text || particles ? nullptr : dynamic_cast<LineRenderer*>(component.get());
            if (!image && !text && !particles && !line) continue;
            if (cull && line) {
                // A line is measured alone: its object's rectangle draws nothing of it.
                auto bounds = line->Bounds();
                if (!bounds) continue;
                Vec2 pivot = PivotPoint(object, pState.rect);
                Rect placed{pivot.x + bounds->x, pivot.y + bounds->y, bounds->w, bounds->h};
                if (!Reaches(Transformed(pState.toTarget, placed), pState.clip)) continue;
            } else if (cull) {
                // Measured at most once per object and covering its graphics together, so one that
                // reaches the clip keeps its neighbours on the same object too.
                if (!own) own = Transformed(pState.toTarget, OwnExtent(object, pState.rect));
                // An invert mask draws around the hole, inside the clip the mask lies in.
                bool around = image && image->invertMask() && pState.masked;
                if (!Reaches(*own, around ? pState.maskOuterClip : pState.clip)) continue;
            }
            if (image)
                EmitImage(pState, *image);
            else if (text)
                EmitText(pState, *text);
            else if (particles)
                EmitParticles(pState, *particles);
            else
                EmitLine(pState, *line);
        }
        return hasMask;
    }

    void Build(const std::vector<GameObject*>& pRoots, const CanvasMapping& pMapping) {
        if (Textures::Generation() != generation) {
            // Sprite names may now find other frames; textures are compared as they are met again.
            sprites.clear();
            generation = Textures::Generation();
        }
        // Has to advance before the walk: the usage stamps and the measured extents are compared
        // against the new number.
        ++frame;
        commands.clear();
        vertices.clear();
        placed.clear();
        // Objects come and go: entries of objects long gone are dropped now and then.
        if (childExtents.size() > 4 * childExtentsMeasured + 256) childExtents.clear();
        // Reset after the test above, which needs the previous build's count: with 100 objects
        // measured then, the map is emptied once it holds more than 656 entries.
        childExtentsMeasured = 0;
        mapping = pMapping;
        // Visits an object before its children, so their commands come later and draw over it.
        // Returning false skips everything below the object.
        UiTree::Walk(pRoots, mapping, [&](const UiNodeState& pState) {
            if (pState.alpha <= 0) return false;  // nothing below can show
            GameObject& object = *pState.object;
            size_t begin = commands.size();
            bool hasMask = EmitObject(pState);
            // Objects that drew nothing are placed as well, so Rebuild can give them commands
            // later. Objects skipped for zero opacity are not, and make Rebuild return false.
            placed.push_back({pState, static_cast<uint32_t>(begin), static_cast<uint32_t>(commands.size())});
            if (!cull || object.ChildCount() == 0) return true;
            // Below, graphics draw inside this clip, or around a mask's hole inside the clip that
            // mask lies in; when this object is the mask, that is this object's own clip.
            Rect region = !hasMask && pState.masked ? pState.maskOuterClip : pState.clip;
            auto extent = ChildExtent(object, {pState.rect.w, pState.rect.h});
            if (!extent) return false;
            // Children are placed from the rectangle's low corner, so the object's transform is
            // moved there before their extent is compared with the region in target pixels.
            Affine2 childSpace = pState.toTarget * Affine2::Translate(pState.rect.x, pState.rect.y);
            return Reaches(Transformed(childSpace, *extent), region);
        });
        // Runs after the walk, when the texts this frame draws carry its stamp and are therefore
        // kept.
        EvictTexts();
        placedIndex.clear();
        for (size_t i = 0; i < placed.size(); ++i) placedIndex.push_back({placed[i].state.object, static_cast<uint32_t>(i)});
        std::sort(placedIndex.begin(), placedIndex.end());
        liveVertices = vertices.size();
        // Room for the objects built again in place (Rebuild) to grow: no allocation there.
        commands.reserve(2 * commands.size() + 64);
        vertices.reserve(2 * vertices.size() + 1024);
        fresh.reserve(64);
        signature = Hash();
    }

    // Builds again only the commands of pObjects, in place, with the placement each had in the
    // last build: right when nothing else changed since (no rectangle, canvas group, mask,
    // texture generation or tree change). False when one of them was not placed in that build
    // (Build then makes the frame).
    bool Rebuild(const GameObject* const* pObjects, size_t pCount) {
        // A new generation may give sprite names other frames, which only Build looks up afresh.
        if (Textures::Generation() != generation) return false;
        // Vertices of commands replaced stay behind in the list until the next build.
        if (vertices.size() > 2 * liveVertices + 512) return false;
        bool changed = false;
        for (size_t n = 0; n < pCount; ++n) {
            // Pairing the object with index 0 finds its first entry, as pairs are ordered by
            // address and then by index.
            auto found = std::lower_bound(placedIndex.begin(), placedIndex.end(), std::make_pair(pObjects[n], uint32_t{0}));
            // Objects earlier in the array may have been replaced already at this point, with the
            // signature still unchanged, so a false result has to be followed by Build.
            if (found == placedIndex.end() || found->first != pObjects[n]) return false;
            Placed& entry = placed[found->second];
            // The emitters can only append, so the new commands are written at the end of the
            // list, moved to fresh, and cut off again; their vertices stay where they were added.
            size_t end = commands.size();
            EmitObject(entry.state);
            fresh.assign(commands.begin() + static_cast<std::ptrdiff_t>(end), commands.end());
            commands.resize(end);
            size_t oldCount = entry.end - entry.begin;
            bool same = oldCount == fresh.size();
            for (size_t i = 0; same && i < oldCount; ++i) same = SameDrawCommand(commands[entry.begin + i], vertices, fresh[i], vertices);
            // The old commands stay, along with the vertices they refer to; the vertices just
            // added are simply not used.
            if (same) continue;
            changed = true;
            auto at = commands.begin() + entry.begin;
            // An equal count can be overwritten in place without moving the ranges of other
            // objects.
            if (oldCount == fresh.size()) {
                std::copy(fresh.begin(), fresh.end(), at);
                continue;
            }
            commands.erase(at, at + static_cast<std::ptrdiff_t>(oldCount));
            commands.insert(commands.begin() + entry.begin, fresh.begin(), fresh.end());
            int64_t delta = static_cast<int64_t>(fresh.size()) - static_cast<int64_t>(oldCount);
            entry.end = static_cast<uint32_t>(entry.begin + fresh.size());
            // Keeps the later ranges adjoining: if an object at 10 to 13 grows from 3 to 5
            // commands, it ends at 15 and the objects after it move by 2.
            for (size_t i = found->second + 1; i < placed.size(); ++i) {
                placed[i].begin = static_cast<uint32_t>(placed[i].begin + delta);
                placed[i].end = static_cast<uint32_t>(placed[i].end + delta);
            }
        }
        // Equal to the last build's when nothing changed; another otherwise (a whole hash of the
        // lists would cost as much as the rest of this).
        if (changed) signature = (signature ^ ++rebuilds) * 1099511628211ull;
        return true;
    }

    // Goes field by field because Command contains padding. Textures enter by id and not by
    // pointer: a replaced picture gets a new id, while its address could come back.
    uint64_t Hash() const {
        Hasher h;
        h.Add(mapping.target);
        for (const Command& c : commands) {
            h.Add(c.kind);
            h.Add(c.flip);
            h.Add(c.r);
            h.Add(c.g);
            h.Add(c.b);
            h.Add(c.a);
            h.Add(c.textureId);
            h.Bytes(c.src, sizeof(c.src));
            h.Bytes(c.dst, sizeof(c.dst));
            h.Bytes(c.clip, sizeof(c.clip));
            h.Add(c.firstVertex);
            h.Add(c.vertexCount);
        }
        for (const Vertex& v : vertices) {
            h.Add(v.x);
            h.Add(v.y);
            h.Add(v.r);
            h.Add(v.g);
            h.Add(v.b);
            h.Add(v.a);
            h.Add(v.u);
            h.Add(v.v);
        }
        return h.value;
    }

    void EvictTexts() {
        if (texts.size() <= TEXT_CACHE_LIMIT) return;
        for (auto it = texts.begin(); it != texts.end();) {
            // In frame 500 a text last used in 379 goes and one from 380 stays. The second test
            // reads the size afresh at each step, so beyond 800 entries it removes texts unused in
            // this frame only until 800 are left.
            if (it->second.lastUsed < frame - TEXT_KEEP_FRAMES || (it->second.lastUsed < frame && texts.size() > 2 * TEXT_CACHE_LIMIT)) {
                if (it->second.tex.texture) SDL_DestroyTexture(it->second.tex.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }


    // Frees the pictures that the last build and the rebuilds since did not use, so it has to
    // follow a Build for the stamps to mean anything. Cached texts are left to EvictTexts.
    void ReleaseUnused() {
        bool any = false;
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second->lastUsed < frame) {
                // Comes before the entry is freed and erased, because the id that finds its baked
                // copies is stored there.
                player.DropBakedOf(it->second->id);
                FreeTex(*it->second);
                it = textures.erase(it);
                any = true;
            } else {
                ++it;
            }
        }
        // Sprites point at textures: look them up again.
        if (any) sprites.clear();
    }
};

SceneDrawer::SceneDrawer(SDL_Renderer* pRenderer, bool pBakeCopies) : _impl(std::make_unique<Impl>(pRenderer, pBakeCopies)) {}
// Defined here because the unique_ptr needs the complete Impl to destroy it.
SceneDrawer::~SceneDrawer() = default;
void SceneDrawer::Build(const std::vector<GameObject*>& pRoots, const CanvasMapping& pMapping) { _impl->Build(pRoots, pMapping); }
bool SceneDrawer::Rebuild(const GameObject* const* pObjects, size_t pCount) { return _impl->Rebuild(pObjects, pCount); }
// Takes effect with the next Build or Rebuild; the commands already made and their signature stay
// as they are.
void SceneDrawer::SetCulling(bool pCull) { _impl->cull = pCull; }
uint64_t SceneDrawer::Signature() const { return _impl->signature; }
size_t SceneDrawer::CommandCount() const { return _impl->commands.size(); }
void SceneDrawer::Execute() { _impl->player.Play(_impl->commands, _impl->vertices); }
// False means nothing was drawn, so the caller still has to use Execute to get the frame onto the
// target.
bool SceneDrawer::ExecuteChanges(int64_t pMaxPixels) { return _impl->player.PlayChanges(_impl->commands, _impl->vertices, pMaxPixels); }
void SceneDrawer::ReleaseUnusedTextures() { _impl->ReleaseUnused(); }
size_t SceneDrawer::CachedTextCount() const { return _impl->texts.size(); }

}  // namespace Engine::Detail
