// Frame cost of the offscreen renderer: a 300-element UI tree (sliced panels, sprites, texts,
// translucent layers) drawn in full every frame, an idle frame in which nothing changed, the tree
// under a small vignette stretched over the whole picture while it fades in, and a page many
// screens tall that should cost what its visible screen costs.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/World.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/TextureProvider.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

using namespace Engine;

namespace {

// The cards fill a grid of three columns, so 30 of them make ten rows.
constexpr int CARDS = 30;  // ten elements each

// A rounded panel and a round icon, written once as an atlas folder.
std::string MakeArt() {
    namespace fs = std::filesystem;
    // The process id keeps two benchmark processes running at once out of each other's folder.
    // Scenes of one process reuse the same path one after another, as each deletes it when it
    // ends.
    fs::path folder = fs::temp_directory_path() / ("qel_bench_render_" + std::to_string(::getpid()));
    fs::create_directories(folder / "ui");
    // Paints a square of one colour with corners rounded to pRadius on a transparent ground, and
    // saves it under ui.
    auto write = [&](const char* pName, int pSize, uint32_t pColor, float pRadius) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pSize, pSize, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < pSize; ++y)
            for (int x = 0; x < pSize; ++x) {
                // How far the pixel lies outside the inner span, and 0 within it. For the panel
                // (size 96, radius 32) the span is 32 to 63: x = 0 gives 32, x = 50 gives 0.
                float dx = std::max({pRadius - x, x - (pSize - 1 - pRadius), 0.0f});
                float dy = std::max({pRadius - y, y - (pSize - 1 - pRadius), 0.0f});
                // Pixels are cut off just at the corners, where dx and dy are both above 0. On the
                // panel (0, 0) gives 1024 + 1024, more than 1024, and is clear; (0, 48) gives 1024
                // + 0 and is kept.
                bool inside = dx * dx + dy * dy <= pRadius * pRadius;
                // The pitch is in bytes and may be larger than four times the width, so the row is
                // found on a byte pointer before the cast to pixels.
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = inside ? pColor : 0;
            }
        IMG_SavePNG(s, (folder / "ui" / pName).string().c_str());
        SDL_FreeSurface(s);
    };
    write("panel.png", 96, 0xFFFFFFFF, 32);
    // With size 128 and radius 63 the inner span is just 63 to 64, so the rounded square comes out
    // as a disc.
    write("icon.png", 128, 0xFFFFC040, 63);
    // A popup's blackout: white, clearer towards the middle, 72 x 128.
    SDL_Surface* v = SDL_CreateRGBSurfaceWithFormat(0, 72, 128, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 72; ++x) {
            // Distances from the picture's centre, scaled so that the edges lie near 1 in both
            // directions whatever the aspect.
            float dx = (x - 35.5f) / 36, dy = (y - 63.5f) / 64;
            // Alpha is about 150 in the centre and about 252 in the middle of a side. In a corner
            // the sum is about 355, so the clamp is needed to keep it within a byte.
            uint32_t a = static_cast<uint32_t>(std::clamp(150 + 105 * (dx * dx + dy * dy), 0.0f, 255.0f));
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(v->pixels) + y * v->pitch)[x] = (a << 24) | 0xFFFFFF;
        }
    IMG_SavePNG(v, (folder / "ui" / "vignette.png").string().c_str());
    SDL_FreeSurface(v);
    // The folder above ui is returned, because sprites are named relative to it, as in "ui/panel".
    return folder.string();
}

// Adds a child with an image. A null pSprite leaves the image without a picture, as a plain
// coloured box; the returned pointer lets the caller hang further elements below it or change its
// rect.
Image* AddImage(GameObject* pParent, const char* pName, Vec2 pPos, Vec2 pSize, Color pColor, const char* pSprite,
                bool pSliced) {
    GameObject* node = GameObject::Create(pName, pParent);
    node->rect().anchoredPosition = {pPos.x, pPos.y, 0};
    node->rect().sizeDelta = pSize;
    auto* image = node->AddComponent<Image>();
    image->SetColor(pColor);
    if (pSprite) image->SetSprite(pSprite);
    if (pSliced) {
        image->SetType(Image::Type::Sliced);
        // The border equals the panel's corner radius of 32, so slicing stretches the straight
        // parts and leaves the round corners in shape. The sliced images here are the ones using
        // that panel.
        image->SetBorder(32, 32, 32, 32);
    }
    return image;
}

// Texts start in a dark colour; callers that need another, such as the white PLAY labels, set it
// on the returned component.
Text* AddText(GameObject* pParent, const std::string& pText, Vec2 pPos, Vec2 pSize, float pFontSize) {
    GameObject* node = GameObject::Create("Text", pParent);
    node->rect().anchoredPosition = {pPos.x, pPos.y, 0};
    node->rect().sizeDelta = pSize;
    auto* text = node->AddComponent<Text>();
    text->SetText(pText);
    text->SetFontSize(pFontSize);
    text->SetColor({0.2f, 0.15f, 0.35f, 1});
    return text;
}

// 1 background + 30 cards of 10 elements: about 300 drawn elements.
GameObject* BuildTree() {
    // The canvas has no parent, which is how the benchmarks find it again through the world's
    // roots.
    GameObject* root = GameObject::Create("Canvas");
    root->rect().Stretch();
    Image* background = AddImage(root, "Background", {}, {}, {0.99f, 0.95f, 0.87f, 1}, nullptr, false);
    // Stretching comes after AddImage, which has just given the node the empty size passed to it.
    background->gameObject()->rect().Stretch();
    for (int i = 0; i < CARDS; ++i) {
        // Columns lie at x = -340, 0 and 340, rows go down from 850 in steps of 190. Card 4 has
        // column 1 and row 1, so it sits at (0, 660). The row needs the integer division i / 3.
        Vec2 pos{(i % 3 - 1) * 340.0f, 850 - (i / 3) * 190.0f};
        Image* card = AddImage(root, "Card", pos, {320, 170}, {1, 1, 1, 1}, "ui/panel", true);
        GameObject* c = card->gameObject();
        // Every second card gets a group opacity, so half of the cards are drawn as translucent
        // layers with their children.
        if (i % 2) c->AddComponent<CanvasGroup>()->SetAlpha(0.85f);
        AddImage(c, "Icon", {-110, 20}, {70, 70}, {1, 1, 1, 1}, "ui/icon", false);
        AddText(c, "World " + std::to_string(i + 1), {30, 45}, {220, 50}, 34);
        AddText(c, "3 of 5 destinations", {30, 5}, {220, 40}, 24);
        Image* button = AddImage(c, "Button", {60, -50}, {160, 50}, {0.3f, 0.76f, 0.37f, 1}, "ui/panel", true);
        AddText(button->gameObject(), "PLAY", {}, {160, 50}, 28)->SetColor({1, 1, 1, 1});
        AddImage(c, "Badge", {-110, -50}, {80, 40}, {0.95f, 0.4f, 0.3f, 0.9f}, nullptr, false);
        AddText(c, std::to_string(100 * i), {-110, -50}, {80, 40}, 24);
        AddImage(c, "Dot", {140, 65}, {16, 16}, {0.4f, 0.4f, 0.9f, 1}, "ui/icon", false);
        AddImage(c, "Dot", {120, 65}, {16, 16}, {0.4f, 0.4f, 0.9f, 1}, "ui/icon", false);
    }
    return root;
}

// Holds what one benchmark run needs: the renderer, the art on disk, the texture provider and the
// tree. The world and the providers are reached through static calls, so a scene has to undo its
// own changes to them before the next one is built.
struct Scene {
    std::unique_ptr<OffscreenRenderer> target;
    std::string art;
    int provider = 0;

    Scene(int pWidth, int pHeight) {
        std::string error;
        target = OffscreenRenderer::Create(pWidth, pHeight, &error);
        art = MakeArt();
        // The provider must be in place before the first render, which looks up the sprites; its
        // number is kept for taking it out again in the destructor.
        provider = Textures::AddProvider(std::make_unique<FolderAtlasProvider>(art));
        BuildTree();
        target->Render();  // decode the art and render the strings once
    }
    // The order is deliberate: the objects go first, while the provider and the renderer they were
    // drawn with still exist, and the folder goes last, after its provider. The error code makes a
    // failed deletion go unreported instead of throwing out of a destructor.
    ~Scene() {
        World::Instance().Reset();
        Textures::RemoveProvider(provider);
        target.reset();
        Screen::Reset();
        std::error_code ec;
        std::filesystem::remove_all(art, ec);
    }
};

// The two arguments are the picture's width and height in pixels.
void BM_DrawTree(benchmark::State& pState) {
    Scene scene(static_cast<int>(pState.range(0)), static_cast<int>(pState.range(1)));
    if (!scene.target) {
        pState.SkipWithError("no offscreen target");
        return;
    }
    for (auto _ : pState) {
        // Without this the unchanged tree would count as an idle frame after the first render, and
        // the loop would measure what BM_IdleFrame does.
        scene.target->Invalidate();
        benchmark::DoNotOptimize(scene.target->Render());
    }
    // The command count of the last frame puts the time in relation to the amount drawn.
    pState.counters["commands"] = static_cast<double>(scene.target->LastCommandCount());
}
BENCHMARK(BM_DrawTree)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// One element moves every frame, as under a running tween: the frame is drawn in full.
void BM_DrawTreeWithAMovingElement(benchmark::State& pState) {
    Scene scene(540, 960);
    // The background is child 0, so child 5 is card 4, which has no opacity group. Its nine inner
    // elements move along with it.
    GameObject* moving = World::Instance().Roots().front()->Child(5);
    float x = 0;
    for (auto _ : pState) {
        // Runs from 0 to 101 and starts over, so the position differs from that of the frame
        // before each time. That difference is what causes the redraw; Invalidate is not called.
        x = x > 100 ? 0 : x + 1;
        moving->rect().anchoredPosition.x = x;
        benchmark::DoNotOptimize(scene.target->Render());
    }
}
BENCHMARK(BM_DrawTreeWithAMovingElement)->Unit(benchmark::kMillisecond);

// The tree under a full-picture vignette whose opacity rises a little every frame, as a popup's
// blackout fades in (from 0 to 0.8 in fifteen frames, then again).
void BM_BlackoutFade(benchmark::State& pState) {
    Scene scene(static_cast<int>(pState.range(0)), static_cast<int>(pState.range(1)));
    if (!scene.target) {
        pState.SkipWithError("no offscreen target");
        return;
    }
    // Added last under the canvas, so it lies over the cards. It joins after the scene's warm-up
    // render and therefore first appears in the timed loop.
    Image* blackout = AddImage(World::Instance().Roots().front(), "Blackout", {}, {}, {0.11f, 0.07f, 0.2f, 0}, "ui/vignette", false);
    blackout->gameObject()->rect().Stretch();
    int step = 0;
    for (auto _ : pState) {
        // Steps run 1 to 15 and then 0, which gives opacities from about 0.053 up to 0.8 and back
        // to 0. Neighbouring frames never share an opacity, so none of them passes as unchanged.
        step = (step + 1) % 16;
        blackout->SetColor({0.11f, 0.07f, 0.2f, 0.8f * static_cast<float>(step) / 15});
        benchmark::DoNotOptimize(scene.target->Render());
    }
}
BENCHMARK(BM_BlackoutFade)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// Nothing changed: the frame is built and compared, not drawn.
void BM_IdleFrame(benchmark::State& pState) {
    Scene scene(static_cast<int>(pState.range(0)), static_cast<int>(pState.range(1)));
    for (auto _ : pState) benchmark::DoNotOptimize(scene.target->Render());
    // Shows whether frames were really skipped: a count that grows with the iterations would mean
    // that idle frames are being drawn.
    pState.counters["drawn"] = static_cast<double>(scene.target->FramesDrawn());
}
BENCHMARK(BM_IdleFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMicrosecond);

// A scrolling page twenty screens tall: a masked viewport over content of 100 cards of ten
// elements (about 1000 objects), scrolled to its top, against the first screen's cards alone.
constexpr int PAGE_SCREENS = 20;
// At 1920 units a screen, five cards give a pitch of 384 units per card.
constexpr int CARDS_PER_SCREEN = 5;

// pCards changes the number of cards but not the height of the content, so a page with five cards
// keeps the same geometry as the full one of 100 and the two can be compared.
GameObject* BuildPage(int pCards) {
    GameObject* root = GameObject::Create("Canvas");
    root->rect().Stretch();
    AddImage(root, "Background", {}, {}, {0.99f, 0.95f, 0.87f, 1}, nullptr, false)->gameObject()->rect().Stretch();
    GameObject* viewport = GameObject::Create("Viewport", root);
    viewport->rect().Stretch();
    // The mask limits the content to the viewport and shows no graphic of its own.
    viewport->AddComponent<RectMask>()->SetShowMaskGraphic(false);
    GameObject* content = GameObject::Create("Content", viewport);
    float height = PAGE_SCREENS * 1920.0f;
    // With anchors and pivot at the top centre, the content's top edge meets the viewport's and
    // the rest hangs below it: the page is scrolled to its top.
    content->rect().anchorMin = content->rect().anchorMax = content->rect().pivot = {0.5f, 1};
    content->rect().sizeDelta = {1080, height};
    float pitch = 1920.0f / CARDS_PER_SCREEN;
    for (int i = 0; i < pCards; ++i) {
        // Measured from the content's centre. The height is 38400, so card 0 sits at 19200 - 192 =
        // 19008 and card 4 at 17472. The first screen ends at 17280; card 4 reaches down to 17295
        // and card 5 starts at 17265, so exactly five cards lie on it.
        Vec2 pos{0, height / 2 - pitch / 2 - i * pitch};
        // Taking 30 off the pitch of 384 leaves cards 354 high with a gap between them.
        GameObject* c = AddImage(content, "Card", pos, {980, pitch - 30}, {1, 1, 1, 1}, "ui/panel", true)->gameObject();
        AddImage(c, "Icon", {-380, 0}, {200, 200}, {1, 1, 1, 1}, "ui/icon", false);
        AddText(c, "Destination " + std::to_string(i + 1), {60, 90}, {600, 70}, 48);
        AddText(c, "3 of 5 games", {60, 20}, {600, 50}, 32);
        Image* button = AddImage(c, "Button", {200, -90}, {300, 80}, {0.3f, 0.76f, 0.37f, 1}, "ui/panel", true);
        AddText(button->gameObject(), "PLAY", {}, {300, 80}, 40)->SetColor({1, 1, 1, 1});
        AddImage(c, "Badge", {-120, -90}, {160, 60}, {0.95f, 0.4f, 0.3f, 0.9f}, nullptr, false);
        AddText(c, std::to_string(100 * i), {-120, -90}, {160, 60}, 32);
        AddImage(c, "Dot", {440, 130}, {30, 30}, {0.4f, 0.4f, 0.9f, 1}, "ui/icon", false);
    }
    return root;
}

// The counterpart of Scene for the tall page, at a fixed 540x960 and with culling as a choice.
struct PageScene {
    std::unique_ptr<OffscreenRenderer> target;
    std::string art;
    int provider = 0;

    PageScene(int pCards, bool pCull) {
        std::string error;
        target = OffscreenRenderer::Create(540, 960, &error);
        art = MakeArt();
        provider = Textures::AddProvider(std::make_unique<FolderAtlasProvider>(art));
        BuildPage(pCards);
        // With no renderer there is nothing to warm up; DrawPage then finds the empty target and
        // skips the run.
        if (!target) return;
        // Culling is set before the warm-up render, so that this render already goes the way the
        // timed ones will.
        target->SetCulling(pCull);
        target->Render();
    }
    // Same order as in Scene: objects, provider, renderer, then the folder.
    ~PageScene() {
        World::Instance().Reset();
        Textures::RemoveProvider(provider);
        target.reset();
        Screen::Reset();
        std::error_code ec;
        std::filesystem::remove_all(art, ec);
    }
};

// Shared by the full page and the short one, so both are timed by the same loop and differ just in
// cards and culling.
void DrawPage(benchmark::State& pState, int pCards, bool pCull) {
    PageScene scene(pCards, pCull);
    if (!scene.target) {
        pState.SkipWithError("no offscreen target");
        return;
    }
    for (auto _ : pState) {
        scene.target->Invalidate();
        benchmark::DoNotOptimize(scene.target->Render());
    }
    // With culling on, the full page should come close to the count of the five visible cards
    // alone.
    pState.counters["commands"] = static_cast<double>(scene.target->LastCommandCount());
}

// Argument: culling on (1) or off (0).
void BM_TallPage(benchmark::State& pState) { DrawPage(pState, PAGE_SCREENS * CARDS_PER_SCREEN, pState.range(0) != 0); }
BENCHMARK(BM_TallPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The yardstick for BM_TallPage: the first screen's five cards, with nothing further down to cull.
void BM_TallPageVisibleCardsAlone(benchmark::State& pState) { DrawPage(pState, CARDS_PER_SCREEN, true); }
BENCHMARK(BM_TallPageVisibleCardsAlone)->Unit(benchmark::kMillisecond);

// The page's idle frame (built and compared, not drawn) with culling on and off.
void BM_TallPageIdle(benchmark::State& pState) {
    // Each frame still goes through the 100 cards' objects or culls them, even though nothing is
    // drawn.
    PageScene scene(PAGE_SCREENS * CARDS_PER_SCREEN, pState.range(0) != 0);
    for (auto _ : pState) benchmark::DoNotOptimize(scene.target->Render());
}
BENCHMARK(BM_TallPageIdle)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
