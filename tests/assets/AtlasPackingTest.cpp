// Shelf packing, atlas building and the frame table.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/AtlasBuilder.h"
#include "engine/assets/ShelfPacker.h"
#include "engine/assets/SpriteAtlas.h"
#include "tests/assets/BundleSamples.h"

using Engine::AtlasBuilder;
using Engine::ShelfPacker;
using Engine::SpriteAtlas;

namespace {

// Checks the way from loose images to a sprite atlas: the packer places rectangles on pages, the
// builder copies pixels there and fills the padding, and the atlas keeps the frame table and its
// JSON form. Packing is tested by rules that any valid layout meets, not by fixed positions, so
// the packer may change its order. A page count of 0 in a case means "more than one page". The
// later tests cover refused sprites, integer limits, broken tables and large sprites with pages of
// their own.
struct PackCase {
    const char* what;
    std::vector<ShelfPacker::Item> items;
    int padding;
    int maxPage;
    size_t pages;
};

TEST(ShelfPackerTest, ItemsNeverOverlapAndKeepTheirPadding) {
    std::vector<ShelfPacker::Item> many;
    // Gives widths from 10 to 99 and heights from 10 to 79 in a mixed but repeatable order; i = 3,
    // for instance, gives 31 by 29.
    for (int i = 0; i < 60; ++i) many.push_back({10 + (i * 37) % 90, 10 + (i * 53) % 70});
    // "Exactly a page" is the tight fit: 60 plus padding of 2 on both sides is 64. In the spilling
    // case the widest item possible needs 99 + 4 = 103 of 160, so it is the number of items, not
    // their size, that forces more pages.
    const PackCase CASES[] = {
        {"one", {{96, 96}}, 2, 2048, 1},          {"mixed", many, 2, 2048, 1},
        {"no padding", many, 0, 2048, 1},         {"spills onto pages", many, 2, 160, 0},
        {"exactly a page", {{60, 60}}, 2, 64, 1},
    };
    for (const PackCase& item : CASES) {
        SCOPED_TRACE(item.what);
        ShelfPacker::Result result;
        std::string why;
        ASSERT_TRUE(ShelfPacker::Pack(item.items, item.padding, item.maxPage, &result, &why)) << why;
        // Placements come back in the order of the input, whatever order the packer works in; the
        // loop below pairs them by index.
        ASSERT_EQ(result.placements.size(), item.items.size());
        // With 0 the exact count is left to the packer, and only the spill itself is required.
        if (item.pages)
            EXPECT_EQ(result.pages.size(), item.pages);
        else
            EXPECT_GT(result.pages.size(), 1u);
        for (size_t i = 0; i < item.items.size(); ++i) {
            const auto& a = result.placements[i];
            const auto& size = item.items[i];
            // The cast turns a negative page into a huge number, so this one check covers both
            // ends of the range.
            ASSERT_LT(size_t(a.page), result.pages.size());
            const auto& page = result.pages[a.page];
            EXPECT_LE(page.width, item.maxPage);
            EXPECT_LE(page.height, item.maxPage);
            EXPECT_GE(a.x, item.padding);
            EXPECT_GE(a.y, item.padding);
            // Padding is also kept at the far edges: an item 60 wide at x 2 needs a page at least
            // 64 wide.
            EXPECT_LE(a.x + size.width + item.padding, page.width);
            EXPECT_LE(a.y + size.height + item.padding, page.height);
            for (size_t j = i + 1; j < item.items.size(); ++j) {
                const auto& b = result.placements[j];
                // Items on different pages may have the same coordinates.
                if (a.page != b.page) continue;
                const auto& other = item.items[j];
                // Two items are apart if one axis alone has a gap of at least the padding.
                // Neighbours share that gap: with padding 2, an item 10 wide at x 2 lets the next
                // start at 14. With padding 0 the edges may touch.
                bool apart =
                    a.x + size.width + item.padding <= b.x || b.x + other.width + item.padding <= a.x ||
                    a.y + size.height + item.padding <= b.y || b.y + other.height + item.padding <= a.y;
                EXPECT_TRUE(apart) << "items " << i << " and " << j;
            }
        }
    }
}

TEST(ShelfPackerTest, ImpossibleItemsAreRefused) {
    ShelfPacker::Result result;
    std::string why;
    // 300 does not fit a page of 256, and one such item fails the whole call, although the 10x10
    // would fit. The message gives the size, as items have no names here.
    EXPECT_FALSE(ShelfPacker::Pack({{10, 10}, {300, 20}}, 2, 256, &result, &why));
    EXPECT_NE(why.find("300x20"), std::string::npos) << why;
    // A side of zero is refused rather than placed as an empty rectangle.
    EXPECT_FALSE(ShelfPacker::Pack({{0, 10}}, 2, 256, &result, &why));
    // No items is a success with no pages. The result object was already used by the failed calls,
    // so it must not keep anything from them.
    EXPECT_TRUE(ShelfPacker::Pack({}, 2, 256, &result, &why));
    EXPECT_TRUE(result.pages.empty());
}

TEST(AtlasBuilderTest, SpritesKeepTheirPixelsAndEdgesRunIntoThePadding) {
    AtlasBuilder builder("Common");
    std::string why;
    std::vector<Engine::RgbaImage> images = {
        QelTest::PatternImage(40, 30, 1), QelTest::PatternImage(16, 16, 2), QelTest::PatternImage(70, 5, 3)};
    const char* NAMES[] = {"panel", "coin", "bar"};
    for (size_t i = 0; i < images.size(); ++i) ASSERT_TRUE(builder.Add(NAMES[i], images[i], {}, &why)) << why;
    Engine::BuiltAtlas built;
    ASSERT_TRUE(builder.Build(&built, &why)) << why;
    ASSERT_EQ(built.pages.size(), 1u);
    // Page names are made from the atlas name and the page index; the bundle later finds the image
    // under this name.
    EXPECT_EQ(built.atlas.Pages(), std::vector<std::string>{"atlases/Common/0.png"});

    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(NAMES[i]);
        const Engine::AtlasFrame* frame = built.atlas.GetSprite(NAMES[i]);
        ASSERT_NE(frame, nullptr);
        // The frame's page number indexes the built images here, and the page names of the atlas
        // in the same order.
        const Engine::RgbaImage& page = built.pages[frame->page];
        const Engine::RgbaImage& image = images[i];
        ASSERT_EQ(frame->width, image.width);
        ASSERT_EQ(frame->height, image.height);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                ASSERT_EQ(0, std::memcmp(page.At(frame->x + x, frame->y + y), image.At(x, y), 4))
                    << x << "," << y;
        // One pixel out on each side repeats the edge.
        EXPECT_EQ(0, std::memcmp(page.At(frame->x - 1, frame->y), image.At(0, 0), 4));
        // The pixel to the right of the bottom right corner. Repeated edges matter when a texture
        // is drawn with filtering, which blends in pixels just outside the frame; otherwise a
        // foreign colour would show at the rim.
        EXPECT_EQ(0, std::memcmp(page.At(frame->x + image.width, frame->y + image.height - 1),
                                 image.At(image.width - 1, image.height - 1), 4));
        // The corner of the padding is filled too, not just the strips along the sides.
        EXPECT_EQ(0, std::memcmp(page.At(frame->x - 1, frame->y - 1), image.At(0, 0), 4));
    }
}

TEST(AtlasBuilderTest, BadSpritesAreRefusedWithTheirName) {
    AtlasBuilder builder("Common");
    std::string why;
    ASSERT_TRUE(builder.Add("coin", QelTest::PatternImage(4, 4, 0), {}, &why));
    EXPECT_FALSE(builder.Add("coin", QelTest::PatternImage(4, 4, 0), {}, &why));
    EXPECT_NE(why.find("coin"), std::string::npos);
    EXPECT_FALSE(builder.Add("", QelTest::PatternImage(4, 4, 0), {}, &why));
    EXPECT_FALSE(builder.Add("empty", Engine::RgbaImage(), {}, &why));
    // The borders of 3 and 2 add up to 5, more than the width of 4, so no middle part could be
    // left between them.
    EXPECT_FALSE(builder.Add("wide border", QelTest::PatternImage(4, 4, 0), {3, 0, 2, 0}, &why));

    Engine::BuiltAtlas built;
    AtlasBuilder none("Nothing");
    // An atlas without sprites is valid: it builds with no pages and an empty table.
    ASSERT_TRUE(none.Build(&built, &why));
    EXPECT_TRUE(built.pages.empty());
    EXPECT_EQ(built.atlas.SpriteCount(), 0u);
}

TEST(SpriteAtlasTest, FrameTableRoundTrips) {
    SpriteAtlas atlas("WorldMap");
    atlas.AddPage("atlases/WorldMap/0.png");
    atlas.AddPage("atlases/WorldMap/1.png");
    ASSERT_TRUE(atlas.AddSprite({"pin", 0, 2, 2, 48, 64, {}}));
    ASSERT_TRUE(atlas.AddSprite({"panel", 1, 10, 20, 96, 96, {28, 20, 28, 24}}));
    // The name is taken, so the frame is refused even though its rectangle is fine.
    EXPECT_FALSE(atlas.AddSprite({"pin", 0, 0, 0, 1, 1, {}}));
    // Two pages were added, so only 0 and 1 are valid. Pages must therefore be added before the
    // sprites that lie on them.
    EXPECT_FALSE(atlas.AddSprite({"orphan", 2, 0, 0, 1, 1, {}}));

    std::string why;
    auto parsed = SpriteAtlas::Parse(atlas.ToJson(), &why);
    ASSERT_TRUE(parsed) << why;
    EXPECT_EQ(parsed->Name(), "WorldMap");
    EXPECT_EQ(parsed->Pages(), atlas.Pages());
    // Names come back in name order, not in the order they were added.
    EXPECT_EQ(parsed->GetSpriteNames(), (std::vector<std::string>{"panel", "pin"}));
    // Compares whole frames, so the page, the rectangle and the four border widths must all
    // survive the JSON.
    EXPECT_EQ(*parsed->GetSprite("panel"), *atlas.GetSprite("panel"));
    EXPECT_EQ(*parsed->GetSprite("pin"), *atlas.GetSprite("pin"));
    EXPECT_EQ(parsed->GetSprite("absent"), nullptr);
}

// Frames added in code meet the same checks at the very limits of int.
TEST(SpriteAtlasTest, FramesAtTheLimitsOfIntAreCheckedWithoutOverflow) {
    constexpr int MAX = std::numeric_limits<int>::max();
    // 2^30, the smallest value that leaves the range of a 32-bit int when it is doubled.
    constexpr int HALF = 1 << 30;
    // The first width is 2 * (2^30 - 1) + 1 = 2^31 - 1, written so that no step overflows; its
    // borders add up to exactly that and are accepted. Twice the largest int would wrap to -2 in
    // 32 bits and look smaller than any width, so the sums need a wider type or a subtraction. A
    // far edge may equal the largest int but not pass it: MAX - 1 + 1 is accepted, MAX + 1 is not.
    struct Case {
        const char* name;
        Engine::AtlasFrame frame;
        bool accepted;
    } cases[] = {
        {"borders filling a huge frame", {"a", 0, 0, 0, 2 * (HALF - 1) + 1, 1, {HALF - 1, 0, HALF, 0}}, true},
        {"far edge on the largest int", {"b", 0, MAX - 1, MAX - 1, 1, 1, {}}, true},
        {"largest borders", {"c", 0, 0, 0, MAX, MAX, {MAX, 0, MAX, 0}}, false},
        {"largest top and bottom", {"d", 0, 0, 0, MAX, MAX, {0, MAX, 0, MAX}}, false},
        {"far edge past the largest int", {"e", 0, MAX, 0, 1, 1, {}}, false},
        {"far edge below past the largest int", {"f", 0, 0, MAX, 1, 1, {}}, false},
    };
    for (const Case& c : cases) {
        SpriteAtlas atlas("Limits");
        // Page 0 has to exist, or every frame would be refused for its page and the limits would
        // go untested.
        atlas.AddPage("p.png");
        EXPECT_EQ(atlas.AddSprite(c.frame), c.accepted) << c.name;
    }
}

TEST(SpriteAtlasTest, BrokenFrameTablesAreRefused) {
    // The cases go from unreadable text and a wrong root to missing fields, then to single bad
    // values: a page index equal to the page count, a zero width, a negative x, a number given as
    // a string. In the last four, 2^30 + 2^30 = 2^31 is one more than the largest int and would
    // turn negative if added as int.
    const char* TABLES[] = {
        "",
        "[]",
        R"({"name": "A", "pages": [], "frames": {}})",
        R"({"format": 2, "name": "A", "pages": [], "frames": {}})",
        R"({"format": 1, "pages": [], "frames": {}})",
        R"({"format": 1, "name": "A", "pages": ["p.png"], "frames": {"s": {"page": 1, "x": 0, "y": 0, "w": 1, "h": 1}}})",
        R"({"format": 1, "name": "A", "pages": ["p.png"], "frames": {"s": {"page": 0, "x": 0, "y": 0, "w": 0, "h": 1}}})",
        R"({"format": 1, "name": "A", "pages": ["p.png"], "frames": {"s": {"page": 0, "x": -1, "y": 0, "w": 1, "h": 1}}})",
        R"({"format": 1, "name": "A", "pages": ["p.png"], "frames": {"s": {"page": 0, "x": 0, "y": 0, "w": "4", "h": 1}}})",
        R"({"format": 1, "name": "A", "pages": ["p.png"], "frames": {"s": {"page": 0, "x": 0, "y": 0, "w": 4, "h": 4,
            "border": {"left": 3, "right": 2}}}})",
        R"({"format": 1, "name": "A", "pages": [7], "frames": {}})",
        // Borders whose int sum would wrap below the width.
        R"({"format": 1, "name": "A", "pages": ["p.png"], "frames": {"s": {"page": 0, "x": 0, "y": 0,
            "w": 1073741824, "h": 4, "border": {"left": 1073741824, "right": 1073741824}}}})",
        R"({"format": 1, "name": "A", "pages": ["p.png"], "frames": {"s": {"page": 0, "x": 0, "y": 0,
            "w": 4, "h": 1073741824, "border": {"top": 1073741824, "bottom": 1073741824}}}})",
        // A far edge past the largest int.
        R"({"format": 1, "name": "A", "pages": ["p.png"], "frames": {"s": {"page": 0, "x": 1073741824, "y": 0,
            "w": 1073741824, "h": 1}}})",
        R"({"format": 1, "name": "A", "pages": ["p.png"], "frames": {"s": {"page": 0, "x": 0, "y": 1073741824,
            "w": 1, "h": 1073741824}}})",
    };
    for (const char* table : TABLES) {
        std::string why;
        EXPECT_FALSE(SpriteAtlas::Parse(table, &why)) << table;
        // A refusal without a reason also fails the test, since callers pass the text on.
        EXPECT_FALSE(why.empty()) << table;
    }
}

}  // namespace

namespace {

// Small sprites share pages no larger than the shared size; a larger one has a page of exactly
// its padded size to itself, and one larger than the largest page is refused by name.
TEST(AtlasBuilderTest, LargeSpritesGetPagesOfTheirOwnAndSmallOnesShareSmallPages) {
    // Read from the builder, so the sizes below follow when these constants change.
    const int shared = AtlasBuilder::SHARED_PAGE_SIZE, pad = AtlasBuilder::PADDING;
    AtlasBuilder builder("WorldMap");
    std::string why;
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(builder.Add("node" + std::to_string(i), QelTest::PatternImage(100, 90, i), {}, &why)) << why;
    // One side over the limit is enough. The backdrop is as wide as a shared page but has no room
    // left for padding, and is three times as tall; the strip is only 5 wide but 10 too tall.
    const std::map<std::string, Engine::RgbaImage> large = {{"backdrop", QelTest::PatternImage(shared, 3 * shared, 7)},
                                                            {"strip", QelTest::PatternImage(5, shared + 10, 8)}};
    for (const auto& [name, image] : large) ASSERT_TRUE(builder.Add(name, image, {}, &why)) << why;
    Engine::BuiltAtlas built;
    ASSERT_TRUE(builder.Build(&built, &why)) << why;
    // Images and page names are matched by index, so their counts must be equal.
    ASSERT_EQ(built.pages.size(), built.atlas.Pages().size());

    std::set<int> nodePages;
    for (int i = 0; i < 40; ++i) nodePages.insert(built.atlas.GetSprite("node" + std::to_string(i))->page);
    for (const auto& [name, image] : large) {
        SCOPED_TRACE(name);
        const Engine::AtlasFrame* frame = built.atlas.GetSprite(name);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(nodePages.count(frame->page), 0u) << "a large sprite shares no page";
        const Engine::RgbaImage& page = built.pages[frame->page];
        // A page of exactly the padded size leaves no room for a second sprite.
        EXPECT_EQ(page.width, frame->width + 2 * pad);
        EXPECT_EQ(page.height, frame->height + 2 * pad);
        EXPECT_EQ(0, std::memcmp(page.At(frame->x, frame->y), image.At(0, 0), 4));
        // The first and the last pixel together show that the image was copied in place and at
        // full size.
        EXPECT_EQ(0, std::memcmp(page.At(frame->x + frame->width - 1, frame->y + frame->height - 1),
                                 image.At(image.width - 1, image.height - 1), 4));
    }
    // Forty sprites of 100 by 90 cover 360000 pixels before padding. If the shared page grows well
    // beyond that area, the number of nodes has to grow too.
    EXPECT_GT(nodePages.size(), 1u) << "forty nodes do not fit one shared page";
    // The shared limit holds for the pages with nodes only; the pages of the large sprites exceed
    // it.
    for (int index : nodePages) {
        EXPECT_LE(built.pages[index].width, shared);
        EXPECT_LE(built.pages[index].height, shared);
    }

    AtlasBuilder huge("Huge");
    // Add accepts the sprite, because the page limit is applied in Build. One pixel over the limit
    // is too tall even before padding.
    ASSERT_TRUE(huge.Add("sky", QelTest::PatternImage(10, AtlasBuilder::MAX_PAGE_SIZE + 1, 0), {}, &why));
    EXPECT_FALSE(huge.Build(&built, &why));
    // The message has to name the sprite, so that the image at fault can be found among many.
    EXPECT_NE(why.find("sky"), std::string::npos) << why;
}

}  // namespace
