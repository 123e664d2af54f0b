/*
 * Renders images that use sprites and checks pixels: slicing, tinting, aspect, cached copies,
 * missing pictures and reloading. Most tests write one small atlas whose regions have distinct
 * flat colours, so the colour read at a pixel tells which part of the picture was drawn there. Box
 * positions are in canvas units and the checks in pixels, at a fifth scale by default and at half
 * scale where a test calls Start. Start clears the providers, so it has to come before WriteAtlas.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/UnusedAssets.h"
#include "tests/render/RenderTestSupport.h"

using namespace Engine;
using namespace RenderTest;

namespace {

// In the 0xAARRGGBB layout that WritePng stores.
constexpr uint32_t ARGB_RED = 0xFFFF0000, ARGB_GREEN = 0xFF00FF00, ARGB_BLUE = 0xFF0000FF, ARGB_WHITE = 0xFFFFFFFF;

class SpriteTest : public RenderFixture {
protected:
    // "ui.png": a 90 x 90 panel (30-pixel red corners, green edges, blue centre) at the left
    // and a 30 x 30 white square at x 100; the frame table names both.
    void WriteAtlas() {
        WritePng("atlas/ui.png", 130, 90, [](int x, int y) -> uint32_t {
            if (x >= 100) return y < 30 ? ARGB_WHITE : 0;
            // Ten clear columns separate the two frames, so filtering at the edge of one does not
            // pick up the other.
            if (x >= 90) return 0;
            bool edgeX = x < 30 || x >= 60, edgeY = y < 30 || y >= 60;
            // Both coordinates in an outer third make a corner, one of them an edge, neither the
            // centre.
            return edgeX && edgeY ? ARGB_RED : edgeX || edgeY ? ARGB_GREEN : ARGB_BLUE;
        });
        // The PNG was written first, which also created the folder this file goes into.
        WriteText("atlas/ui.json", R"({"frames": {
            "panel": {"x": 0, "y": 0, "w": 90, "h": 90, "border": [30, 30, 30, 30]},
            "dot": {"x": 100, "y": 0, "w": 30, "h": 30}}})");
        Textures::AddProvider(std::make_unique<FolderAtlasProvider>((folder / "atlas").string()));
    }
};

TEST_F(SpriteTest, SlicedSpriteKeepsItsCornersWhateverTheSize) {
    Start(540, 960);  // half scale: 30-pixel borders become 15 pixels
    WriteAtlas();
    Background({0, 0, 0, 1});
    // One size is wide and one flatter, so corners that stretched with the panel would miss the
    // sampled points.
    for (Vec2 size : {Vec2{600, 400}, Vec2{900, 300}}) {
        Image* panel = Box("Panel", root, {0, 0}, size, {1, 1, 1, 1});
        panel->SetSprite("ui/panel");
        panel->SetType(Image::Type::Sliced);
        ASSERT_TRUE(target->Render());
        // Half scale and half the extent make a quarter: 600 x 400 units span 300 x 200 pixels,
        // from (120, 380) to (420, 580).
        int left = static_cast<int>(270 - size.x / 4), top = static_cast<int>(480 - size.y / 4);
        int right = static_cast<int>(270 + size.x / 4), bottom = static_cast<int>(480 + size.y / 4);
        EXPECT_TRUE(Near(At(left + 3, top + 3), RED)) << size.x;
        // 12 pixels in is still inside the 15-pixel corner, while the later check at 20 is past it
        // and lands in the centre.
        EXPECT_TRUE(Near(At(left + 12, top + 12), RED)) << size.x;
        EXPECT_TRUE(Near(At(right - 4, bottom - 4), RED)) << size.x;
        EXPECT_TRUE(Near(At(270, top + 7), GREEN)) << size.x;
        EXPECT_TRUE(Near(At(left + 7, 480), GREEN)) << size.x;
        EXPECT_TRUE(Near(At(left + 20, top + 20), BLUE)) << size.x;
        EXPECT_TRUE(Near(At(270, 480), BLUE)) << size.x;
        EXPECT_TRUE(Near(At(left - 3, 480), BLACK)) << size.x;
        // The next size needs an empty scene, so root and background are made again; the providers
        // are left alone, and the atlas stays usable.
        World::Instance().Reset();
        root = GameObject::Create("Canvas");
        root->rect().Stretch();
        Background({0, 0, 0, 1});
    }
}

TEST_F(SpriteTest, FramesDrawTheirPartOfTheAtlasTintedByTheColour) {
    WriteAtlas();
    Background({0, 0, 0, 1});
    Image* dot = Box("Dot", root, {0, 0}, {300, 300}, {1, 1, 0, 1});
    dot->SetSprite("ui/dot");
    Image* simple = Box("Simple", root, {0, 600}, {300, 300}, {1, 1, 1, 1});
    simple->SetSprite("ui/panel");  // simple: the whole frame stretched, corners included
    ASSERT_TRUE(target->Render());
    EXPECT_TRUE(Near(At(108, 192), {255, 255, 0, 255}));  // white tinted yellow
    EXPECT_TRUE(Near(At(108, 72), BLUE));
    // The 60-pixel square has thirds of 20 pixels, so 28 from its centre lies 2 pixels inside the
    // corner third.
    EXPECT_TRUE(Near(At(108 - 28, 72 - 28), RED));
}

TEST_F(SpriteTest, PreserveAspectFitsTheSpriteInsideTheRectangle) {
    WriteAtlas();
    Background({0, 0, 0, 1});
    Image* dot = Box("Dot", root, {0, 0}, {1000, 200}, {1, 1, 1, 1});
    dot->SetSprite("ui/dot");
    dot->SetPreserveAspect(true);
    ASSERT_TRUE(target->Render());
    // A 40 x 40 square in the middle of the 200 x 40 rectangle.
    EXPECT_TRUE(Near(At(108 + 15, 192), WHITE));
    // Outside the fitted square, which ends 20 pixels from the centre, yet inside the rectangle,
    // which reaches 100.
    EXPECT_TRUE(Near(At(108 + 30, 192), BLACK));
}

TEST_F(SpriteTest, SteadyPartsRedrawnFromCachedCopiesLookTheSame) {
    Start(540, 960);
    WriteAtlas();
    Background({0.2f, 0.3f, 0.4f, 1});
    Image* panel = Box("Panel", root, {0, 0}, {700, 500}, {1, 0.5f, 0.25f, 0.75f});  // scaled, tinted, translucent
    panel->SetSprite("ui/panel");
    panel->SetType(Image::Type::Sliced);
    Image* dot = Box("Dot", root, {0, 500}, {100, 100}, {1, 1, 1, 1});  // scaled only
    dot->SetSprite("ui/dot");
    // The panel spans columns 95 to 445 and rows 355 to 605, the dot columns 245 to 295 and rows
    // 205 to 255. The points therefore cover plain background, the panel's border and centre, and
    // the dot's middle and edge.
    const std::pair<int, int> samples[] = {{100, 340}, {110, 350}, {270, 350}, {105, 480}, {270, 480}, {440, 620}, {270, 230}, {248, 230}};
    ASSERT_TRUE(target->Render());
    std::vector<uint32_t> direct;
    for (auto [x, y] : samples) direct.push_back(target->ReadPixel(x, y).value());
    for (int frame = 0; frame < 3; ++frame) {  // the second drawn frame on uses the copies
        // The scene does not change between frames, so without this Render would skip the drawing
        // and return false.
        target->Invalidate();
        ASSERT_TRUE(target->Render());
    }
    for (size_t i = 0; i < direct.size(); ++i)
        EXPECT_TRUE(Near(Unpack(target->ReadPixel(samples[i].first, samples[i].second).value()), Unpack(direct[i]), 4))
            << samples[i].first << "," << samples[i].second;
}

TEST_F(SpriteTest, PngFilesByPathAndMissingSprites) {
    // Sprites named by a file path are looked up from the data folder, here the test's own.
    Resources::SetDataFolder(folder.string());
    WritePng("Art/green.png", 8, 8, [](int, int) { return ARGB_GREEN; });
    std::vector<std::string> warnings;
    // The observer holds a reference to the local list, so it is removed again before the list
    // goes out of scope.
    int observer = Log::AddObserver([&](LogLevel pLevel, const std::string& pText) {
        if (pLevel == LogLevel::Warning) warnings.push_back(pText);
    });
    Background({0, 0, 0, 1});
    Box("File", root, {0, 300}, {300, 300}, {1, 1, 1, 1})->SetSprite("Art/green.png");
    Box("Missing", root, {0, -300}, {300, 300}, {0, 0, 1, 1})->SetSprite("nowhere/nothing");
    ASSERT_TRUE(target->Render());
    target->Render();
    Log::RemoveObserver(observer);
    EXPECT_TRUE(Near(At(108, 132), GREEN));
    EXPECT_TRUE(Near(At(108, 252), BLUE));  // the colour alone
    ASSERT_EQ(warnings.size(), 1u);         // once, not every frame
    EXPECT_NE(warnings[0].find("nowhere/nothing"), std::string::npos);
}

TEST_F(SpriteTest, InvalidatedAndReleasedTexturesAreLoadedAgain) {
    WriteAtlas();
    Background({0, 0, 0, 1});
    Image* dot = Box("Dot", root, {0, 0}, {300, 300}, {1, 1, 1, 1});
    dot->SetSprite("ui/dot");
    ASSERT_TRUE(target->Render());
    EXPECT_TRUE(Near(At(108, 192), WHITE));
    // A new version of the atlas (a bundle update) shows once the textures are invalidated.
    WritePng("atlas/ui.png", 130, 90, [](int, int) { return ARGB_RED; });
    // Changing the file does not mark the scene as changed; the next Invalidate does.
    EXPECT_FALSE(target->Render());
    Textures::Invalidate();
    ASSERT_TRUE(target->Render());
    EXPECT_TRUE(Near(At(108, 192), RED));
    // Released while unused, the texture comes back when shown again.
    dot->gameObject()->SetActive(false);
    // Rendering once with the dot hidden brings the renderer up to a frame that does not use its
    // texture, before the release.
    target->Render();
    UnusedAssets::ReleaseAll();
    dot->gameObject()->SetActive(true);
    ASSERT_TRUE(target->Render());
    // Red shows that the picture was read again from the current file after the release.
    EXPECT_TRUE(Near(At(108, 192), RED));
}

}  // namespace
