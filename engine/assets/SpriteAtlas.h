#pragma once
// A sprite atlas as data: its pages (PNG assets of the same bundle) and the frame table that
// names a rectangle of a page for every sprite, with an optional 9-slice border. Coordinates
// are page pixels, origin at the top-left. Drawing is the renderer's business.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

struct SpriteBorder {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;

    bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
    bool operator==(const SpriteBorder&) const = default;
};

struct AtlasFrame {
    std::string name;
    int page = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SpriteBorder border;  // 9-slice insets; all zero for a plain sprite

    bool operator==(const AtlasFrame&) const = default;
};

class SpriteAtlas {
public:
    SpriteAtlas() = default;
    explicit SpriteAtlas(std::string pName) : _name(std::move(pName)) {}

    const std::string& Name() const { return _name; }
    // Asset names of the page PNGs within the bundle; a frame's page indexes this list.
    const std::vector<std::string>& Pages() const { return _pages; }
    void AddPage(std::string pAssetName) { _pages.push_back(std::move(pAssetName)); }

    // The frame of that name, or null.
    const AtlasFrame* GetSprite(const std::string& pName) const;
    bool Contains(const std::string& pName) const { return _frames.count(pName) != 0; }
    std::vector<std::string> GetSpriteNames() const;
    size_t SpriteCount() const { return _frames.size(); }
    // False when the name is taken or the frame names no page.
    bool AddSprite(AtlasFrame pFrame);

    // The frame table as stored in a bundle, and back. Parse rejects a table whose frames name
    // missing pages, have no area or carry borders wider than themselves.
    std::string ToJson() const;
    static std::optional<SpriteAtlas> Parse(const std::string& pJson, std::string* pError);

private:
    std::string _name;
    std::vector<std::string> _pages;
    std::map<std::string, AtlasFrame> _frames;
};

}  // namespace Engine
