#pragma once
// Builds a sprite atlas from named images: shelf-packs them onto pages, copies the pixels and
// repeats each sprite's edge pixels into its padding so that filtered drawing does not bleed
// in the transparent gap. Pages are small (SHARED_PAGE_SIZE) and a sprite too large for one has
// a page of its own: a screen then decodes and keeps only the pages of what it draws.
#include <string>
#include <vector>

#include "engine/assets/RgbaImage.h"
#include "engine/assets/SpriteAtlas.h"

namespace Engine {

struct BuiltAtlas {
    SpriteAtlas atlas;
    std::vector<RgbaImage> pages;  // in the order of atlas.Pages()
};

class AtlasBuilder {
public:
    static constexpr int PADDING = 2;
    static constexpr int MAX_PAGE_SIZE = 2048;
    static constexpr int SHARED_PAGE_SIZE = 512;  // of the pages that several sprites share

    explicit AtlasBuilder(std::string pName) : _name(std::move(pName)) {}

    // False when the name is empty or taken, or the image is empty.
    bool Add(const std::string& pSpriteName, RgbaImage pImage, SpriteBorder pBorder, std::string* pError);
    size_t Count() const { return _sprites.size(); }

    // Page asset names are "atlases/<atlas>/<index>.png". An atlas without sprites has no page.
    bool Build(BuiltAtlas* pResult, std::string* pError, int pMaxPageSize = MAX_PAGE_SIZE) const;

    static std::string PageAssetName(const std::string& pAtlas, size_t pIndex);
    static std::string TableAssetName(const std::string& pAtlas);

private:
    struct Sprite {
        std::string name;
        RgbaImage image;
        SpriteBorder border;
    };
    std::string _name;
    std::vector<Sprite> _sprites;
};

}  // namespace Engine
