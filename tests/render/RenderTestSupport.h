/*
 * Gives the rendering tests their common ground: a fixture that builds a small scene, renders it
 * into memory and reads single pixels back. Helpers place nodes in canvas units while checks use
 * pixel coordinates, so tests convert between the two by the target's scale. World, texture
 * providers, events and screen are process-wide, so both the start and the end of a test clear
 * what they share. Start may be called again inside a test for another target size, but it
 * discards the scene and providers made before it.
 */
#pragma once
// An offscreen target and a clean world per test, PNG fixtures drawn with SDL in a temporary
// folder, and pixel reading.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/core/World.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/TextureProvider.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"

namespace RenderTest {

struct Rgba {
    int r, g, b, a;
};

// Splits 0xAARRGGBB, the same layout WritePng paints with: 0x80FF0000 gives r 255, g 0, b 0, a
// 128.
inline Rgba Unpack(uint32_t pPixel) {
    return {static_cast<int>((pPixel >> 16) & 0xFF), static_cast<int>((pPixel >> 8) & 0xFF), static_cast<int>(pPixel & 0xFF),
            static_cast<int>(pPixel >> 24)};
}

// Colour equality within a small tolerance for blending and filtering.
inline ::testing::AssertionResult Near(Rgba pActual, Rgba pExpected, int pTolerance = 3) {
    // Alpha takes no part in the comparison, so expected values matter in red, green and blue
    // alone.
    if (std::abs(pActual.r - pExpected.r) <= pTolerance && std::abs(pActual.g - pExpected.g) <= pTolerance &&
        std::abs(pActual.b - pExpected.b) <= pTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << pActual.r << "," << pActual.g << "," << pActual.b << ") expected ("
                                         << pExpected.r << "," << pExpected.g << "," << pExpected.b << ")";
}

class RenderFixture : public ::testing::Test {
protected:
    // 216 x 384 is the canvas at a fifth: one pixel is five canvas units.
    void SetUp() override { Start(216, 384); }
    void TearDown() override {
        Engine::World::Instance().Reset();
        Engine::EventSystem::Instance().Reset();
        Engine::Textures::ClearProviders();
        target.reset();
        Engine::Screen::Reset();
        // With an error code the removal reports failure without throwing, so a leftover folder
        // cannot fail the test.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    void Start(int pWidth, int pHeight) {
        // SetUp has already run this once when a test calls it for a different size, so the
        // earlier scene, providers and target go first.
        Engine::World::Instance().Reset();
        Engine::Textures::ClearProviders();
        target.reset();
        std::string error;
        target = Engine::OffscreenRenderer::Create(pWidth, pHeight, &error);
        ASSERT_NE(target, nullptr) << error;
        // Process id and test name together keep test processes running side by side out of one
        // another's files.
        folder = std::filesystem::temp_directory_path() /
                 ("qel_render_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A parameterised test's name contains a slash, so more than one level may have to be
        // made.
        std::filesystem::create_directories(folder);
        root = Engine::GameObject::Create("Canvas");
        // Filling the canvas puts the centre of root at the centre of the target, from which the
        // tests compute their pixels.
        root->rect().Stretch();
    }

    Engine::GameObject* Node(const std::string& pName, Engine::GameObject* pParent, Engine::Vec2 pPos,
                             Engine::Vec2 pSize) {
        Engine::GameObject* node = Engine::GameObject::Create(pName, pParent);
        // Canvas units with y upwards, whereas pixel rows count downwards: under root at the
        // default size, y 600 is row 192 - 120 = 72.
        node->rect().anchoredPosition = {pPos.x, pPos.y, 0};
        node->rect().sizeDelta = pSize;
        return node;
    }
    Engine::Image* Box(const std::string& pName, Engine::GameObject* pParent, Engine::Vec2 pPos, Engine::Vec2 pSize,
                       Engine::Color pColor) {
        auto* image = Node(pName, pParent, pPos, pSize)->AddComponent<Engine::Image>();
        image->SetColor(pColor);
        return image;
    }
    Engine::Image* Background(Engine::Color pColor) {
        Engine::Image* image = Box("Background", root, {0, 0}, {0, 0}, pColor);
        // Stretched with a zero size delta, it covers its parent exactly. Tests add it first so
        // that later siblings are drawn over it.
        image->gameObject()->rect().Stretch();
        return image;
    }

    Rgba At(int pX, int pY) {
        auto pixel = target->ReadPixel(pX, pY);
        EXPECT_TRUE(pixel.has_value()) << pX << "," << pY;
        // A failed read is recorded as a test failure and yields zeros, letting the remaining
        // checks run.
        return Unpack(pixel.value_or(0));
    }

    // Writes a PNG of pW x pH filled by pPaint(x, y) -> 0xAARRGGBB.
    template <class Paint>
    std::string WritePng(const std::string& pName, int pW, int pH, Paint pPaint) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pW, pH, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < pH; ++y)
            for (int x = 0; x < pW; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = pPaint(x, y);
        std::filesystem::path path = folder / pName;
        // The name may include folders, which are created here.
        std::filesystem::create_directories(path.parent_path());
        EXPECT_EQ(IMG_SavePNG(s, path.string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        return path.string();
    }
    void WriteText(const std::string& pName, const std::string& pText) {
        // Unlike WritePng this makes no folders, so a file in a subfolder needs that folder to
        // exist already.
        FILE* f = std::fopen((folder / pName).string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(pText.c_str(), f);
        std::fclose(f);
    }

    std::unique_ptr<Engine::OffscreenRenderer> target;
    std::filesystem::path folder;
    // Not owned here; it belongs to the world, so a test that resets the world must assign a new
    // one.
    Engine::GameObject* root = nullptr;
};

constexpr Rgba RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255}, WHITE{255, 255, 255, 255},
    BLACK{0, 0, 0, 255};

}  // namespace RenderTest
