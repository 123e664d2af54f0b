#pragma once
// Fonts by file and pixel size, line breaking, and drawing a text block into a surface.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace Engine::Detail {

// Opens each (file, pixel size) once for the whole process.
TTF_Font* GetFont(const std::string& pPath, int pPixels);

struct TextLine {
    size_t begin = 0, end = 0;  // bytes of the text
    int width = 0;
    int x = 0;  // placement inside the block (alignment)
};

struct TextBlock {
    std::vector<TextLine> lines;  // at least one, possibly empty
    int width = 0;
    int height = 0;
    int lineHeight = 0;  // the font's height
    int lineSkip = 0;    // distance between line tops
};

int MeasureWidth(TTF_Font* pFont, const std::string& pText, size_t pBegin, size_t pEnd);
// Breaks at line feeds and, with pWrapWidth > 0, between words (inside a word that is too
// long). pHorizontal -1 left, 0 centre, 1 right places the lines inside the block.
TextBlock LayoutText(TTF_Font* pFont, const std::string& pText, int pWrapWidth, float pLineSpacing, int pHorizontal);
// Glyphs in the colour 0xRRGGBB with coverage in alpha; nullptr for an empty block.
SDL_Surface* RasterText(TTF_Font* pFont, const std::string& pText, const TextBlock& pBlock, uint32_t pRgb);

}  // namespace Engine::Detail
