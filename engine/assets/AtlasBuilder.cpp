/*
 * Collects named images, then lays them out on pages and records where each one went. Add checks
 * each image and its border, so that Build can copy pixels without checking again. Build packs the
 * small sprites together and each large one alone, puts both kinds into one list of pages, and
 * then copies the pixels and fills the atlas table. Sprite, placement and page are tied together
 * by index throughout.
 */
#include "engine/assets/AtlasBuilder.h"

#include <algorithm>
#include <cstring>

#include "engine/assets/ShelfPacker.h"

namespace Engine {
namespace {

// Half the padding, 2 / 2 = 1 pixel per side, so two sprites PADDING apart can both be extended
// without overwriting each other.
constexpr int EXTRUDE = AtlasBuilder::PADDING / 2;

void CopyPixel(RgbaImage& pPage, int pX, int pY, const uint8_t* pSource) {
    // Extruded pixels that would fall outside the page are dropped.
    if (pX < 0 || pY < 0 || pX >= pPage.width || pY >= pPage.height) return;
    std::memcpy(pPage.At(pX, pY), pSource, 4);
}

void Blit(RgbaImage& pPage, const RgbaImage& pImage, int pLeft, int pTop) {
    for (int y = 0; y < pImage.height; ++y)
        std::memcpy(pPage.At(pLeft, pTop + y), pImage.At(0, y), size_t(pImage.width) * 4);
    // Edge pixels repeated outwards, corners included.
    for (int e = 1; e <= EXTRUDE; ++e) {
        // Each ring starts e pixels left of the image and ends e pixels right of it, which covers
        // the corners. For width 4 and e = 1, x runs from -1 to 4 and clamps to columns 0 to 3.
        for (int x = -e; x < pImage.width + e; ++x) {
            int sourceX = std::clamp(x, 0, pImage.width - 1);
            CopyPixel(pPage, pLeft + x, pTop - e, pImage.At(sourceX, 0));
            CopyPixel(pPage, pLeft + x, pTop + pImage.height - 1 + e, pImage.At(sourceX, pImage.height - 1));
        }
        for (int y = 0; y < pImage.height; ++y) {
            CopyPixel(pPage, pLeft - e, pTop + y, pImage.At(0, y));
            CopyPixel(pPage, pLeft + pImage.width - 1 + e, pTop + y, pImage.At(pImage.width - 1, y));
        }
    }
}

}  // namespace

std::string AtlasBuilder::PageAssetName(const std::string& pAtlas, size_t pIndex) {
    return "atlases/" + pAtlas + "/" + std::to_string(pIndex) + ".png";
}

std::string AtlasBuilder::TableAssetName(const std::string& pAtlas) {
    return "atlases/" + pAtlas + ".json";
}

bool AtlasBuilder::Add(const std::string& pSpriteName, RgbaImage pImage, SpriteBorder pBorder,
                       std::string* pError) {
    auto fail = [&](const std::string& pWhy) {
        if (pError) *pError = "sprite \"" + pSpriteName + "\": " + pWhy;
        return false;
    };
    if (pSpriteName.empty()) return fail("no name");
    // The buffer must match the stated size exactly, because Blit copies whole rows by width and
    // height.
    if (pImage.IsEmpty() || pImage.pixels.size() != size_t(pImage.width) * pImage.height * 4)
        return fail("no pixels");
    for (const Sprite& sprite : _sprites)
        if (sprite.name == pSpriteName) return fail("the name is used twice");
    // Opposite borders may meet but not overlap: on a width of 10, 4 + 6 passes and 5 + 6 does
    // not.
    if (pBorder.left < 0 || pBorder.right < 0 || pBorder.top < 0 || pBorder.bottom < 0 ||
        pBorder.left + pBorder.right > pImage.width || pBorder.top + pBorder.bottom > pImage.height)
        return fail("the 9-slice border is larger than the image");
    _sprites.push_back({pSpriteName, std::move(pImage), pBorder});
    return true;
}

bool AtlasBuilder::Build(BuiltAtlas* pResult, std::string* pError, int pMaxPageSize) const {
    if (_name.empty()) {
        if (pError) *pError = "an atlas needs a name";
        return false;
    }
    // A page is decoded and held whole as soon as one of its sprites is drawn, so pages stay
    // small: sprites that fit share pages of at most SHARED_PAGE_SIZE, a larger one (a world's
    // backdrop) gets a page of its own and is decoded only when it shows.
    int shared = std::min(pMaxPageSize, SHARED_PAGE_SIZE);
    std::vector<ShelfPacker::Item> items;
    std::vector<size_t> sharedIndex, ownIndex;
    for (size_t i = 0; i < _sprites.size(); ++i) {
        const RgbaImage& image = _sprites[i].image;
        // Padding counts on both sides: on a 512 page a side of 508 still fits (508 + 4), while
        // 509 sends the sprite to a page of its own.
        if (image.width + 2 * PADDING <= shared && image.height + 2 * PADDING <= shared) {
            items.push_back({image.width, image.height});
            sharedIndex.push_back(i);
        } else {
            ownIndex.push_back(i);
        }
    }
    ShelfPacker::Result packing;
    std::string packError;
    if (!ShelfPacker::Pack(items, PADDING, shared, &packing, &packError)) {
        if (pError) *pError = "atlas " + _name + ": " + packError;
        return false;
    }
    std::vector<ShelfPacker::Placement> placements(_sprites.size());
    // The packer numbers only the items it was given, so item k is mapped back to its place in
    // _sprites.
    for (size_t k = 0; k < sharedIndex.size(); ++k) placements[sharedIndex[k]] = packing.placements[k];
    for (size_t i : ownIndex) {
        ShelfPacker::Result alone;
        if (!ShelfPacker::Pack({{_sprites[i].image.width, _sprites[i].image.height}}, PADDING, pMaxPageSize, &alone,
                               &packError)) {
            if (pError) *pError = "atlas " + _name + ": sprite " + _sprites[i].name + ": " + packError;
            return false;
        }
        // The page count before the push is the index the new page will get: after three shared
        // pages, the first large sprite goes to page 3.
        placements[i] = {static_cast<int>(packing.pages.size()), alone.placements[0].x, alone.placements[0].y};
        packing.pages.push_back(alone.pages[0]);
    }

    // Filled locally and moved out at the end, so a failed build leaves pResult untouched.
    BuiltAtlas result{SpriteAtlas(_name), {}};
    for (size_t i = 0; i < packing.pages.size(); ++i) {
        // Names and pixel pages are added in step, so index i means the same page in both.
        result.atlas.AddPage(PageAssetName(_name, i));
        result.pages.emplace_back(packing.pages[i].width, packing.pages[i].height);
    }
    for (size_t i = 0; i < _sprites.size(); ++i) {
        const Sprite& sprite = _sprites[i];
        const ShelfPacker::Placement& at = placements[i];
        Blit(result.pages[at.page], sprite.image, at.x, at.y);
        result.atlas.AddSprite(
            {sprite.name, at.page, at.x, at.y, sprite.image.width, sprite.image.height, sprite.border});
    }
    *pResult = std::move(result);
    return true;
}

}  // namespace Engine
