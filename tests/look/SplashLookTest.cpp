// The splash as the player sees it: from the first frames, before the common atlas has loaded,
// through to its art: a warm backdrop, the logo in its place, and no disclaimer.
#include <gtest/gtest.h>

#include "app/assets/AssetManager.h"
#include "app/frame/FrameworkEnums.h"
#include "app/views/View.h"
#include "app/views/ViewManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "tests/look/LookFixture.h"

using namespace Obrin::QELWorld;

namespace LookTest {
namespace {

class SplashLook : public LookFixture {
protected:
    void SetUp() override { Boot({"splash.minDelay=30"}); }
    static Engine::GameObject* SplashNode(const char* pPath) {
        View* view = ViewManager::Active() ? ViewManager::Active()->CurrentView() : nullptr;
        return view ? view->gameObject()->Find(pPath) : nullptr;
    }
};

TEST_F(SplashLook, NeverFlashesBlackOrWhileTheArtLoads) {
    // The engine's very first frame comes before the launch scene exists; from the next one on
    // the screen is never black, and never shows a white box where a sprite has yet to load.
    StepFrame();
    const int xs[] = {3, Width() / 2, Width() - 4};
    const int ys[] = {3, 400, Height() / 2, Height() - 4};
    bool artShown = false;
    for (int frame = 0; frame < 120 && !artShown; ++frame) {
        StepFrame();
        for (int x : xs)
            for (int y : ys) {
                Rgb p = Pixel(x, y);
                EXPECT_FALSE(p.r < 24 && p.g < 24 && p.b < 24) << "black at " << x << "," << y << " in frame " << frame;
                EXPECT_FALSE(p.r > 250 && p.g > 250 && p.b > 250) << "white at " << x << "," << y << " in frame " << frame;
            }
        artShown = AssetManager::Instance().ContainsAssetBundle(BundleType::Common) &&
                   ViewManager::CurrentViewName() == ViewName::Splash;
    }
    EXPECT_TRUE(artShown) << "the common bundle never loaded under the splash";
}

TEST_F(SplashLook, ShowsItsBackdropAndLogoButNotTheDisclaimer) {
    ASSERT_TRUE(RunUntil([] { return AssetManager::Instance().ContainsAssetBundle(BundleType::Common); }, 10));
    RunUntil([] { return false; }, 0.2);
    ASSERT_EQ(ViewManager::CurrentViewName(), ViewName::Splash);

    Engine::GameObject* disclaimer = SplashNode("SafeArea/Disclaimer");
    ASSERT_NE(disclaimer, nullptr);
    EXPECT_FALSE(disclaimer->activeSelf());
    Rgb ink = Hex("#000000");
    if (auto* text = disclaimer->GetComponent<Engine::Text>())
        ink = {static_cast<int>(text->color().r * 255), static_cast<int>(text->color().g * 255),
               static_cast<int>(text->color().b * 255)};
    EXPECT_EQ(CountInside(PixelRect(disclaimer), [&](Rgb p) { return Near(p, ink, 6); }), 0)
        << "the disclaimer's text is on screen";

    // A warm sky above and green hills below.
    Rgb sky = Pixel(4, 4);
    EXPECT_GT(sky.r, 200);
    EXPECT_GT(sky.r, sky.g);
    EXPECT_GT(sky.g, sky.b);
    Rgb ground = Pixel(Width() / 2, Height() - 8);
    EXPECT_GT(ground.g, ground.r);
    EXPECT_GT(ground.g, ground.b);

    // The logo is drawn where its rectangle is, and only there.
    Engine::GameObject* logo = SplashNode("SafeArea/Logo");
    ASSERT_NE(logo, nullptr);
    Engine::Rect area = PixelRect(logo);
    EXPECT_GT(CountInside(area, LogoRim), 400) << "no logo in its rectangle";
    Engine::Rect above{area.x, 0, area.w, area.y};
    Engine::Rect below{area.x, area.y + area.h, area.w, Height() - area.y - area.h};
    EXPECT_EQ(CountInside(above, LogoRim), 0);
    EXPECT_EQ(CountInside(below, LogoRim), 0);
}

}  // namespace
}  // namespace LookTest
