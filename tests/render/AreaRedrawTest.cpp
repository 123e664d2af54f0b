// Frames drawn again only where they changed: particles moving over overlapping sprites, a
// stretched backdrop and text give, over the last frame's pixels, exactly what a whole redraw of
// the same state gives; a change marked without an area, new roots or a large change redraw all.
// (Sprites whose copies are baked on some frames and not on others are left out: two whole
// redraws of them differ as well.)
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "tests/render/RenderTestSupport.h"

using namespace Engine;
using namespace RenderTest;

namespace {

constexpr float AREA_REDRAW_STEP = 1.0f / 60;

class AreaRedrawTest : public RenderFixture {
protected:
    void SetUp() override {
        Start(270, 480);
        Time::Reset();
        Random::Seed(77);
        WritePng("art/ui/dot.png", 16, 16, [](int x, int y) -> uint32_t {
            int dx = x - 8, dy = y - 8;
            return dx * dx + dy * dy < 49 ? 0xFFFFE080u : 0x00000000u;
        });
        WritePng("art/ui/stripes.png", 40, 24, [](int x, int y) -> uint32_t {
            return ((x / 3 + y / 2) % 2) ? 0xFF2040C0u : 0xC0F0F0F0u;
        });
        Textures::AddProvider(std::make_unique<FolderAtlasProvider>((folder / "art").string()));
        Background({0.2f, 0.5f, 0.3f, 1});
        // A stretched backdrop across the emitter, sprites over and under it (one stretched and
        // tinted), a label.
        Box("Backdrop", root, {0, 0}, {900, 1500}, {1, 1, 1, 1})->SetSprite("ui/stripes");
        Box("Under", root, {-80, 60}, {260, 200}, {1, 1, 1, 0.7f})->SetSprite("ui/stripes");
        emitter = Node("Particles", root, {0, 0}, {100, 100});
        particles = emitter->AddComponent<ParticleSystem>();
        ParticleSystem::Settings& s = particles->settings();
        s.rate = 40;
        s.lifetime = {0.5f, 1.2f};
        s.speed = {60, 180};
        s.spread = 360;
        s.size = {20, 70};
        s.opacityOverLife = {{0, 1}, {1, 0}};
        s.sizeOverLife = {{0, 0.5f}, {1, 1.5f}};
        s.color = {1, 0.9f, 0.5f, 1};  // filled squares: a sprite's copies are baked or not by their history
        particles->Play();
        Box("Over", root, {60, -40}, {150, 130}, {0.9f, 0.3f, 0.3f, 1});
        Box("Dot", root, {-30, -20}, {80, 80}, {1, 1, 1, 1})->SetSprite("ui/dot");  // drawn as it is
        label = Node("Label", root, {0, -120}, {600, 120})->AddComponent<Text>();
        label->SetText("Over the sparks");
        label->SetColor({0, 0, 0, 1});
    }

    void Step() {
        Time::BeginFrame(AREA_REDRAW_STEP);
        World::Instance().RunUpdate();
        target->Render();
    }

    // The whole target's pixels as the last drawn frame left them.
    std::vector<uint32_t> Pixels() {
        std::string path = (folder / "frame.png").string(), error;
        EXPECT_TRUE(target->SaveScreenshot(path, &error)) << error;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        EXPECT_NE(loaded, nullptr);
        if (!loaded) return {};
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        std::vector<uint32_t> out(static_cast<size_t>(argb->w) * argb->h);
        for (int y = 0; y < argb->h; ++y)
            std::memcpy(&out[static_cast<size_t>(y) * argb->w], static_cast<uint8_t*>(argb->pixels) + y * argb->pitch, 4u * argb->w);
        SDL_FreeSurface(argb);
        return out;
    }

    // The pixels that differ from a whole redraw of the same state (made right after).
    size_t DifferencesFromWholeRedraw() {
        std::vector<uint32_t> drawn = Pixels();
        target->Invalidate();
        EXPECT_TRUE(target->Render());
        EXPECT_FALSE(target->LastFramePartial());
        std::vector<uint32_t> whole = Pixels();
        size_t differing = 0;
        for (size_t i = 0; i < drawn.size() && i < whole.size(); ++i) differing += drawn[i] != whole[i];
        return differing + (drawn.size() != whole.size() ? 1 : 0);
    }

    GameObject* emitter = nullptr;
    ParticleSystem* particles = nullptr;
    Text* label = nullptr;
};

TEST_F(AreaRedrawTest, ParticleFramesDrawnInPartMatchWholeRedraws) {
    for (int i = 0; i < 20; ++i) Step();  // particles spread, steady copies baked
    int partial = 0;
    for (int frame = 0; frame < 40; ++frame) {
        Step();
        ASSERT_TRUE(target->LastFrameDrawn()) << frame;
        if (!target->LastFramePartial()) continue;
        ++partial;
        ASSERT_EQ(DifferencesFromWholeRedraw(), 0u) << "frame " << frame;
        // And the frame after a whole redraw, drawn in part again.
        Step();
        if (target->LastFramePartial()) {
            ++partial;
            ASSERT_EQ(DifferencesFromWholeRedraw(), 0u) << "frame " << frame << ", after a whole redraw";
        }
    }
    EXPECT_GT(partial, 20);
    // The emitter moved by its rectangle (no mark): still only where it was and is.
    emitter->rect().anchoredPosition = {-60, 90, 0};
    Step();
    EXPECT_TRUE(target->LastFramePartial());
    EXPECT_EQ(DifferencesFromWholeRedraw(), 0u);
}

// The marked objects' commands built again in place, over the last build's: a stretched glow
// fading under the sparks (drawn from its copy at full opacity), a box's colour pulsing, both
// marked every frame, or an opacity held long enough to have a copy of its own; now and then a
// shade under them changes too, so what was kept under the glow no longer holds.
TEST_F(AreaRedrawTest, ObjectsBuiltAgainInPlaceMatchWholeRedraws) {
    Image* pulse = root->Child(5)->GetComponent<Image>();  // "Dot"
    Image* glow = Box("Glow", root, {20, 30}, {300, 420}, {1, 1, 1, 0.8f});
    glow->SetSprite("ui/stripes");
    glow->gameObject()->SetSiblingIndex(3);  // under the sparks
    Image* shade = Box("Shade", root, {-10, 10}, {200, 300}, {0.1f, 0.2f, 0.6f, 0.5f});
    shade->gameObject()->SetSiblingIndex(3);  // under the glow: now and then what lies under it changes
    struct Case {
        const char* name;
        int holdFrames;  // frames each opacity is held
    };
    for (const Case& c : {Case{"a fade every frame", 1}, Case{"each opacity held", 35}}) {
        for (int i = 0; i < 20; ++i) Step();
        int partial = 0;
        for (int frame = 0; frame < 80; ++frame) {
            int step = frame / c.holdFrames;
            glow->SetColor({1, 1, 1, 0.5f + 0.4f * std::sin(static_cast<float>(step) * 0.3f)});
            pulse->SetColor({1, 1, 1, 0.6f + 0.3f * std::cos(static_cast<float>(frame) * 0.2f)});
            if (frame % 6 == 0) shade->SetColor({0.1f, 0.2f + 0.1f * static_cast<float>(frame % 5), 0.6f, 0.5f});
            Step();
            ASSERT_TRUE(target->LastFrameDrawn()) << c.name << ", frame " << frame;
            if (!target->LastFramePartial()) continue;
            ++partial;
            // Not on the first frames of a fade or of a new opacity: how a copy not met before is
            // drawn depends on the frames before (as two whole redraws differ there too).
            bool settled = c.holdFrames == 1 ? frame >= 3 : frame % c.holdFrames >= 2;
            if (settled && frame % 3 == 0) {
                ASSERT_EQ(DifferencesFromWholeRedraw(), 0u) << c.name << ", frame " << frame;
            }
        }
        EXPECT_GT(partial, 60) << c.name;
    }
}

TEST_F(AreaRedrawTest, ChangesWithoutAnAreaDrawTheWholeFrame) {
    for (int i = 0; i < 20; ++i) Step();
    Step();
    ASSERT_TRUE(target->LastFramePartial());
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    std::vector<Case> cases = {
        {"a mark of the scene changed", [] { GameObject::MarkChanged(); }},
        {"a text's words", [&] { label->SetText("Other words"); }},
        {"a new root", [] { GameObject::Create("Overlay"); }},
        {"a change over most of the target", [&] { root->Child(0)->GetComponent<Image>()->SetColor({0.6f, 0.1f, 0.1f, 1}); }},
    };
    for (const Case& c : cases) {
        c.change();
        Step();
        EXPECT_TRUE(target->LastFrameDrawn()) << c.name;
        EXPECT_FALSE(target->LastFramePartial()) << c.name;
        EXPECT_EQ(DifferencesFromWholeRedraw(), 0u) << c.name;
        Step();
        EXPECT_TRUE(target->LastFramePartial()) << "after " << c.name;
    }
    // Colours are area changes: a small box's is drawn in part.
    root->Child(4)->GetComponent<Image>()->SetColor({0.1f, 0.1f, 0.9f, 1});
    Step();
    EXPECT_TRUE(target->LastFramePartial());
    EXPECT_EQ(DifferencesFromWholeRedraw(), 0u);
}

}  // namespace
