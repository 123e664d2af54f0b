/*
 * Keeps named rectangles on atlas pages and converts them to and from a JSON table. Parse reads
 * the format, name and pages before the frames, because AddSprite checks each frame's page index
 * against the pages already added. Frames built in code and frames read from JSON thus pass the
 * same validity check. The first bad entry rejects the whole table, so a caller gets a complete
 * atlas or none.
 */
#include "engine/assets/SpriteAtlas.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace Engine {
namespace {

constexpr int TABLE_FORMAT = 1;

// Sums in 64 bits: a downloaded table may carry values near the int limits, whose int sums
// would overflow. The frame's far edges must fit an int, as drawing computes them.
bool ValidFrame(const AtlasFrame& pFrame, size_t pPageCount) {
    const SpriteBorder& b = pFrame.border;
    auto sum = [](int pA, int pB) { return int64_t{pA} + int64_t{pB}; };
    // Still needed after ReadInt's range check: x and width may each be 1073741824, whose sum
    // 2147483648 is one more than an int holds.
    constexpr int64_t INT_LIMIT = std::numeric_limits<int>::max();
    return !pFrame.name.empty() && pFrame.page >= 0 && size_t(pFrame.page) < pPageCount && pFrame.x >= 0 &&
           pFrame.y >= 0 && pFrame.width > 0 && pFrame.height > 0 &&
           sum(pFrame.x, pFrame.width) <= INT_LIMIT && sum(pFrame.y, pFrame.height) <= INT_LIMIT &&
           b.left >= 0 && b.right >= 0 && b.top >= 0 && b.bottom >= 0 &&
           sum(b.left, b.right) <= pFrame.width && sum(b.top, b.bottom) <= pFrame.height;
}

// A member that must be an integer; anything else fails the whole table.
bool ReadInt(const nlohmann::json& pObject, const char* pKey, int* pValue, bool pRequired) {
    auto at = pObject.find(pKey);
    // A missing optional member counts as success and leaves *pValue as the caller set it, which
    // is how omitted border sides stay 0.
    if (at == pObject.end()) return !pRequired;
    // A number written as 12.0 is a float to the JSON library and is refused, not rounded.
    if (!at->is_number_integer()) return false;
    int64_t value = at->get<int64_t>();
    if (value < -(1 << 30) || value > (1 << 30)) return false;
    *pValue = static_cast<int>(value);
    return true;
}

}  // namespace

// The pointer refers into the map and stays valid while further sprites are added, since std::map
// does not move its entries.
const AtlasFrame* SpriteAtlas::GetSprite(const std::string& pName) const {
    auto at = _frames.find(pName);
    return at == _frames.end() ? nullptr : &at->second;
}

// Names come out in the map's sorted order, not in the order they were added.
std::vector<std::string> SpriteAtlas::GetSpriteNames() const {
    std::vector<std::string> names;
    names.reserve(_frames.size());
    for (const auto& entry : _frames) names.push_back(entry.first);
    return names;
}

bool SpriteAtlas::AddSprite(AtlasFrame pFrame) {
    // Pages must be added before the frames that use them: with no pages, even page 0 is out of
    // range. A refused frame leaves the atlas unchanged.
    if (!ValidFrame(pFrame, _pages.size()) || _frames.count(pFrame.name)) return false;
    // Copied first because the frame is moved into the map together with its key and must keep its
    // own name.
    std::string name = pFrame.name;
    _frames.emplace(std::move(name), std::move(pFrame));
    return true;
}

// Equal atlases give identical text: the map supplies the frames sorted by name, and ordered_json
// keeps members in the order written here.
std::string SpriteAtlas::ToJson() const {
    nlohmann::ordered_json frames = nlohmann::ordered_json::object();
    for (const auto& [name, frame] : _frames) {
        nlohmann::ordered_json entry = {
            {"page", frame.page}, {"x", frame.x}, {"y", frame.y}, {"w", frame.width}, {"h", frame.height}};
        // Plain sprites get no border member; Parse reads its absence as four zeros.
        if (!frame.border.IsZero())
            entry["border"] = {{"left", frame.border.left},
                               {"bottom", frame.border.bottom},
                               {"right", frame.border.right},
                               {"top", frame.border.top}};
        frames[name] = std::move(entry);
    }
    nlohmann::ordered_json root = {
        {"format", TABLE_FORMAT}, {"name", _name}, {"pages", _pages}, {"frames", frames}};
    // The replace handler substitutes invalid UTF-8 in names, where the default handler would
    // throw.
    return root.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<SpriteAtlas> SpriteAtlas::Parse(const std::string& pJson, std::string* pError) {
    auto fail = [&](const std::string& pWhy) -> std::optional<SpriteAtlas> {
        if (pError) *pError = pWhy;
        return std::nullopt;
    };
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so fails the next check.
    nlohmann::json root = nlohmann::json::parse(pJson, nullptr, false);
    if (!root.is_object()) return fail("the frame table is not a JSON object");
    int format = 0;
    if (!ReadInt(root, "format", &format, true) || format != TABLE_FORMAT)
        return fail("the frame table has an unknown format");
    auto name = root.find("name");
    if (name == root.end() || !name->is_string() || name->get<std::string>().empty())
        return fail("the frame table has no name");
    SpriteAtlas atlas(name->get<std::string>());

    auto pages = root.find("pages");
    if (pages == root.end() || !pages->is_array()) return fail("the frame table lists no pages");
    for (const auto& page : *pages) {
        if (!page.is_string() || page.get<std::string>().empty())
            return fail("a page of the frame table has no name");
        atlas.AddPage(page.get<std::string>());
    }
    auto frames = root.find("frames");
    if (frames == root.end() || !frames->is_object()) return fail("the frame table has no frames");
    for (const auto& [frameName, entry] : frames->items()) {
        AtlasFrame frame;
        frame.name = frameName;
        // The && chain stops at the first failure, so members are looked up only once entry is
        // known to be an object.
        bool ok = entry.is_object() && ReadInt(entry, "page", &frame.page, true) &&
                  ReadInt(entry, "x", &frame.x, true) && ReadInt(entry, "y", &frame.y, true) &&
                  ReadInt(entry, "w", &frame.width, true) && ReadInt(entry, "h", &frame.height, true);
        // The contains check must come first, as operator[] on a const object requires the key to
        // exist. A border that is present but not an object fails the frame.
        if (ok && entry.contains("border")) {
            const nlohmann::json& border = entry["border"];
            ok = border.is_object() && ReadInt(border, "left", &frame.border.left, false) &&
                 ReadInt(border, "bottom", &frame.border.bottom, false) &&
                 ReadInt(border, "right", &frame.border.right, false) &&
                 ReadInt(border, "top", &frame.border.top, false);
        }
        // AddSprite applies the checks ReadInt cannot make: page range, positive area, and borders
        // within the frame.
        if (!ok || !atlas.AddSprite(frame))
            return fail("frame \"" + frameName + "\" of the frame table is invalid");
    }
    return atlas;
}

}  // namespace Engine
