/*
 * Answers the UI layout's questions about text and sprite sizes, and remembers the answers because
 * they are asked again every frame. Text sizes depend only on the values in their key, while
 * picture sizes are dropped when Textures::Generation moves. One static object serves all callers,
 * so installing it again keeps both caches.
 */
#include "engine/render/RenderMetrics.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <map>
#include <tuple>

#include "engine/assets/ImageDecodes.h"
#include "engine/render/Fonts.h"
#include "engine/render/TextureProvider.h"
#include "engine/render/detail/TextRaster.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiMetrics.h"

namespace Engine {

namespace {

// Measures at one pixel per canvas unit.
class RenderMetrics : public UiMetrics {
public:
    // The layout asks every frame: sizes are kept by font, size, width and text.
    Vec2 MeasureText(const Text& pText, float pMaxWidth) override {
        const std::string& path = Fonts::ResolvePath(pText.font(), pText.bold());
        // A size of 0.3 would round to 0; the font is asked for with at least one pixel.
        int px = std::max(1, static_cast<int>(std::lround(pText.fontSize())));
        // 0 is kept for a width that is not positive. A narrow width such as 0.4 becomes 1, so it
        // does not turn into that case.
        int wrap = pMaxWidth > 0 ? std::max(1, static_cast<int>(std::lround(pMaxWidth))) : 0;
        // Thousandths make a whole number for the key: 1.25 becomes 1250. The layout below still
        // gets the exact spacing.
        int spacing = static_cast<int>(std::lround(pText.lineSpacing() * 1000));
        // Looked up without copying the strings: this runs for every text every frame.
        auto it = _measured.find(std::forward_as_tuple(path, px, wrap, spacing, pText.text()));
        if (it != _measured.end()) return it->second;
        TTF_Font* font = Detail::GetFont(path, px);
        // Not cached, so the font is tried again at the next request.
        if (!font) return {};
        Detail::TextBlock block = Detail::LayoutText(font, pText.text(), wrap, pText.lineSpacing(), -1);
        Vec2 size{static_cast<float>(block.width), static_cast<float>(block.height)};
        // Texts that keep changing, such as counters, would grow the map without end. It is
        // emptied whole at the limit and refills with the texts still in use.
        if (_measured.size() >= MEASURE_CACHE_LIMIT) _measured.clear();
        _measured.emplace(std::make_tuple(path, px, wrap, spacing, pText.text()), size);
        return size;
    }

    std::optional<Vec2> SpriteSize(const std::string& pSprite) override {
        auto found = Textures::FindSprite(pSprite);
        if (!found) return std::nullopt;
        if (found->frame.w > 0 && found->frame.h > 0)
            return Vec2{static_cast<float>(found->frame.w), static_cast<float>(found->frame.h)};
        // A whole picture: its size comes from its header (a PNG), else from decoding it once.
        std::string key = std::to_string(found->provider) + ":" + found->frame.texture;
        // Checked before the lookup, so a size from an earlier generation is never returned.
        if (_generation != Textures::Generation()) {
            _sizes.clear();
            _generation = Textures::Generation();
        }
        auto it = _sizes.find(key);
        if (it != _sizes.end()) return it->second;
        // Stays empty when the picture cannot be loaded or decoded. That result is stored as well,
        // which spares another attempt every frame until the generation changes.
        std::optional<Vec2> size;
        if (auto bytes = Textures::LoadPng(found->provider, found->frame.texture)) {
            int w = 0, h = 0;
            if (ImageDecodes::PngSize(bytes->data(), bytes->size(), &w, &h)) {
                size = Vec2{static_cast<float>(w), static_cast<float>(h)};
            } else if (SDL_Surface* surface = ImageDecodes::Decode(bytes->data(), bytes->size(), found->frame.texture)) {
                size = Vec2{static_cast<float>(surface->w), static_cast<float>(surface->h)};
                SDL_FreeSurface(surface);
            }
        }
        _sizes[key] = size;
        return size;
    }

private:
    static constexpr size_t MEASURE_CACHE_LIMIT = 2000;
    std::map<std::tuple<std::string, int, int, int, std::string>, Vec2, std::less<>> _measured;
    std::map<std::string, std::optional<Vec2>> _sizes;
    uint64_t _generation = 0;
};

}  // namespace

void InstallRenderMetrics() {
    // Static because UiMetrics is given a bare pointer, which has to outlive the call.
    static RenderMetrics metrics;
    UiMetrics::Install(&metrics);
}

}  // namespace Engine
