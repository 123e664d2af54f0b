/*
 * Opens fonts by path and pixel size, breaks text into lines and draws those lines onto one
 * surface. A font from GetFont goes to LayoutText, whose block then goes to RasterText with the
 * same font and string, because the lines are byte ranges into that string. Open fonts sit in one
 * process-wide cache, so a later GetFont call can close a font handed out earlier.
 */
#include "engine/render/detail/TextRaster.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>

#include "engine/core/Log.h"
#include "engine/ui/Utf8.h"

namespace Engine::Detail {

namespace {

constexpr size_t MAX_OPEN_FONTS = 48;

// Both containers hold the same keys, and each entry's age points at its own node in the list, so
// a hit or an eviction needs no list search.
struct FontCache {
    struct Entry {
        TTF_Font* font = nullptr;
        std::list<std::pair<std::string, int>>::iterator age;
    };
    std::map<std::pair<std::string, int>, Entry> fonts;
    std::list<std::pair<std::string, int>> ages;  // most recent first

    ~FontCache() {
        for (auto& [key, entry] : fonts)
            if (entry.font) TTF_CloseFont(entry.font);
    }
};

FontCache& Cache() {
    static FontCache cache;
    return cache;
}

}  // namespace

TTF_Font* GetFont(const std::string& pPath, int pPixels) {
    if (pPath.empty() || pPixels <= 0) return nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("fonts: TTF_Init failed: ") + TTF_GetError());
        return nullptr;
    }
    FontCache& cache = Cache();
    auto key = std::make_pair(pPath, pPixels);
    auto it = cache.fonts.find(key);
    if (it != cache.fonts.end()) {
        // Splicing moves the node to the front without invalidating the stored iterator.
        cache.ages.splice(cache.ages.begin(), cache.ages, it->second.age);
        return it->second.font;
    }
    TTF_Font* font = TTF_OpenFont(pPath.c_str(), pPixels);
    // A failed open is cached as null too, so the error is not logged again and the file not
    // retried while the entry lasts.
    if (!font) Log::Error("fonts: cannot open '" + pPath + "': " + TTF_GetError());
    // Making room before the insert keeps the cache at 48 entries or fewer; pointers to the
    // evicted font are dead from here on.
    if (cache.fonts.size() >= MAX_OPEN_FONTS) {
        auto oldest = cache.ages.back();
        auto victim = cache.fonts.find(oldest);
        if (victim->second.font) TTF_CloseFont(victim->second.font);
        cache.fonts.erase(victim);
        cache.ages.pop_back();
    }
    cache.ages.push_front(key);
    cache.fonts[key] = {font, cache.ages.begin()};
    return font;
}

// Offsets are bytes. An empty range, a null font or a failed measurement gives 0, which the
// wrapping code takes as fitting.
int MeasureWidth(TTF_Font* pFont, const std::string& pText, size_t pBegin, size_t pEnd) {
    if (!pFont || pEnd <= pBegin) return 0;
    std::string part = pText.substr(pBegin, pEnd - pBegin);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(pFont, part.c_str(), &w, &h) != 0) return 0;
    return w;
}

namespace {

// Greedy word wrap of one paragraph [pBegin, pEnd).
void WrapParagraph(TTF_Font* pFont, const std::string& pText, size_t pBegin, size_t pEnd, int pWidth,
                   std::vector<TextLine>& pOut) {
    size_t lineStart = pBegin;
    while (true) {
        // Testing the whole rest first also gives an empty paragraph its one empty line, so blank
        // lines survive wrapping.
        if (MeasureWidth(pFont, pText, lineStart, pEnd) <= pWidth) {
            pOut.push_back({lineStart, pEnd, 0, 0});
            return;
        }
        // The last space that still lets the line fit.
        size_t lastFit = std::string::npos;
        for (size_t i = lineStart; i < pEnd; ++i) {
            if (pText[i] != ' ') continue;
            if (MeasureWidth(pFont, pText, lineStart, i) > pWidth) break;
            lastFit = i;
        }
        // With room for five equal-width characters, "aa bb cc" has spaces at 2 and 5, so the line
        // is [0, 5) and the next starts at 6. A space at lineStart itself is refused, as it would
        // give an empty line.
        if (lastFit != std::string::npos && lastFit > lineStart) {
            pOut.push_back({lineStart, lastFit, 0, 0});
            lineStart = lastFit + 1;
            while (lineStart < pEnd && pText[lineStart] == ' ') ++lineStart;
            // Trailing spaces alone do not open another line.
            if (lineStart >= pEnd) return;
            continue;
        }
        // One word longer than the line: break it at the last character that fits (at least one).
        size_t cut = Utf8::NextBoundary(pText, lineStart);
        while (cut < pEnd) {
            size_t next = Utf8::NextBoundary(pText, cut);
            if (next > pEnd || MeasureWidth(pFont, pText, lineStart, next) > pWidth) break;
            cut = next;
        }
        pOut.push_back({lineStart, cut, 0, 0});
        lineStart = cut;
        while (lineStart < pEnd && pText[lineStart] == ' ') ++lineStart;
        if (lineStart >= pEnd) return;
    }
}

}  // namespace

TextBlock LayoutText(TTF_Font* pFont, const std::string& pText, int pWrapWidth, float pLineSpacing, int pHorizontal) {
    TextBlock block;
    if (!pFont) return block;
    size_t start = 0;
    while (true) {
        size_t newline = pText.find('\n', start);
        size_t end = newline == std::string::npos ? pText.size() : newline;
        size_t trimmed = end;
        if (trimmed > start && pText[trimmed - 1] == '\r') --trimmed;
        if (pWrapWidth > 0)
            WrapParagraph(pFont, pText, start, trimmed, pWrapWidth, block.lines);
        else
            block.lines.push_back({start, trimmed, 0, 0});
        // Text ending in a newline has already started one more, empty line; even empty text
        // yields one, so the line count below is never 0.
        if (newline == std::string::npos) break;
        start = newline + 1;
    }
    block.lineHeight = TTF_FontHeight(pFont);
    block.lineSkip = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(pFont) * pLineSpacing)));
    for (TextLine& line : block.lines) {
        line.width = MeasureWidth(pFont, pText, line.begin, line.end);
        block.width = std::max(block.width, line.width);
    }
    for (TextLine& line : block.lines)
        line.x = pHorizontal < 0 ? 0 : pHorizontal == 0 ? (block.width - line.width) / 2 : block.width - line.width;
    // Three lines of height 20 with a skip of 24 give 20 + 24 * 2 = 68.
    block.height = block.lineHeight + block.lineSkip * static_cast<int>(block.lines.size() - 1);
    return block;
}

// The caller owns the returned surface and must free it.
SDL_Surface* RasterText(TTF_Font* pFont, const std::string& pText, const TextBlock& pBlock, uint32_t pRgb) {
    if (!pFont || pBlock.width <= 0 || pBlock.height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, pBlock.width, pBlock.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    // Transparent in the text's colour: blending the glyphs onto it keeps their edges that colour.
    SDL_FillRect(surface, nullptr, pRgb & 0x00FFFFFF);
    SDL_Color colour{static_cast<Uint8>(pRgb >> 16), static_cast<Uint8>(pRgb >> 8), static_cast<Uint8>(pRgb), 255};
    for (size_t i = 0; i < pBlock.lines.size(); ++i) {
        const TextLine& line = pBlock.lines[i];
        // An empty line draws nothing but still takes its row, since the vertical position comes
        // from the index.
        if (line.end <= line.begin || line.width <= 0) continue;
        std::string part = pText.substr(line.begin, line.end - line.begin);
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(pFont, part.c_str(), colour);
        if (!glyphs) continue;
        // Blending keeps a glyph box from wiping the line above where a small skip makes them
        // overlap.
        SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
        SDL_Rect at{line.x, static_cast<int>(i) * pBlock.lineSkip, glyphs->w, glyphs->h};
        SDL_BlitSurface(glyphs, nullptr, surface, &at);
        SDL_FreeSurface(glyphs);
    }
    return surface;
}

}  // namespace Engine::Detail
