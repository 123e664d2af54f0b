// What the renderer keeps between frames: decoded pictures across texture changes, the skipped
// build of an unchanged scene, and copies of fading sprites.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/assets/ImageDecodes.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "tests/render/RenderTestSupport.h"

using namespace Engine;
using namespace RenderTest;

namespace {

class RedrawTest : public RenderFixture {
protected:
    // "art/ui.png": a 30 x 30 picture of one colour; "art/vignette.png": white, 8 x 16, opaque at
    // the edges and half clear inside.
    void WriteArt(uint32_t pArgb) {
        WritePng("art/ui/dot.png", 30, 30, [&](int, int) { return pArgb; });
        WritePng("art/ui/vignette.png", 8, 16, [](int x, int y) -> uint32_t {
            bool edge = x == 0 || y == 0 || x == 7 || y == 15;
            return edge ? 0xFFFFFFFFu : 0x80FFFFFFu;
        });
    }
};

TEST_F(RedrawTest, PicturesAreDecodedOnceWhileTheirBytesStayTheSame) {
    WriteArt(0xFFFF0000);
    int provider = Textures::AddProvider(std::make_unique<FolderAtlasProvider>((folder / "art").string()));
    Background({0, 0, 0, 1});
    Box("Dot", root, {0, 0}, {300, 300}, {1, 1, 1, 1})->SetSprite("ui/dot");
    ASSERT_TRUE(target->Render());
    size_t decoded = ImageDecodes::Total();
    // Bundles loading and a provider added in front (answering other names): the same bytes.
    Textures::Invalidate();
    target->Render();
    Textures::AddProvider(std::make_unique<FolderAtlasProvider>((folder / "elsewhere").string()));
    Textures::Invalidate();
    target->Render();
    EXPECT_EQ(ImageDecodes::Total(), decoded);
    EXPECT_TRUE(Near(At(108, 192), RED));
    // New bytes behind the same name are decoded once, and shown.
    WriteArt(0xFF0000FF);
    Textures::Invalidate();
    ASSERT_TRUE(target->Render());
    EXPECT_TRUE(Near(At(108, 192), BLUE));
    EXPECT_EQ(ImageDecodes::Total(), decoded + 1);
    // A provider gone: its pictures go too, and the colour alone is drawn.
    Textures::RemoveProvider(provider);
    Textures::Invalidate();
    ASSERT_TRUE(target->Render());
    EXPECT_TRUE(Near(At(108, 192), WHITE));
}

// Every change drawn through the components' own setters redraws, however small; a frame with
// no change neither builds nor draws.
TEST_F(RedrawTest, AnUnchangedSceneIsSkippedAndEveryChangeRedraws) {
    Background({0, 0, 0, 1});
    Image* box = Box("Box", root, {0, 0}, {300, 300}, {1, 1, 1, 1});
    auto* group = box->gameObject()->AddComponent<CanvasGroup>();
    Text* text = Node("Label", root, {0, 600}, {900, 200})->AddComponent<Text>();
    text->SetText("one");
    ASSERT_TRUE(target->Render());
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    std::vector<Change> changes = {
        {"the image's opacity alone", [&] { box->SetColor({1, 1, 1, 0.5f}); }},
        {"the group's opacity", [&] { group->SetAlpha(0.25f); }},
        {"the image's colour", [&] { box->SetColor({1, 0, 0, 0.5f}); }},
        {"the text", [&] { text->SetText("two"); }},
        {"the object hidden", [&] { box->gameObject()->SetActive(false); }},
        {"the object shown", [&] { box->gameObject()->SetActive(true); }},
    };
    for (const Change& change : changes) {
        EXPECT_FALSE(target->Render()) << "before " << change.what;
        change.apply();
        EXPECT_TRUE(target->Render()) << change.what;
    }
    int64_t drawn = target->FramesDrawn();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(target->Render());
    EXPECT_EQ(target->FramesDrawn(), drawn);
    // After Invalidate the same scene is drawn again.
    target->Invalidate();
    EXPECT_TRUE(target->Render());
}

// A small picture stretched over the target while its opacity changes every frame (a popup's
// blackout fading in), and once it settles: each frame shows the blend of that frame's opacity.
TEST_F(RedrawTest, AStretchedPictureFadingInShowsEachFramesOpacity) {
    WriteArt(0xFFFFFFFF);
    Textures::AddProvider(std::make_unique<FolderAtlasProvider>((folder / "art").string()));
    Background({1, 1, 1, 1});
    Image* blackout = Box("Blackout", root, {0, 0}, {0, 0}, {0, 0, 0, 0});
    blackout->gameObject()->rect().Stretch();
    blackout->SetSprite("ui/vignette");
    auto expected = [](float pAlpha) {
        // Black at pAlpha over white, through the half-clear middle of the picture.
        return static_cast<int>(std::lround(255 * (1 - pAlpha * 128 / 255.0f)));
    };
    std::vector<float> opacities;
    for (int step = 1; step <= 12; ++step) opacities.push_back(0.8f * step / 12);
    for (int settle = 0; settle < 4; ++settle) opacities.push_back(0.8f);
    for (float alpha : opacities) {
        blackout->SetColor({0, 0, 0, alpha});
        ASSERT_TRUE(target->Render() || alpha == 0.8f);
        int want = expected(alpha);
        EXPECT_TRUE(Near(At(108, 192), {want, want, want, 255})) << alpha;
        EXPECT_TRUE(Near(At(100, 150), {want, want, want, 255})) << alpha;
    }
}

}  // namespace
