// The hazard map's colours and frame, the cauldron's probe against it, its placement with the
// attempt limit and the world's scale factor, and the rings around it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game/Cauldron.h"
#include "app/game/RoundHazardMap.h"
#include "app/game/TossRound.h"
#include "engine/anim/TweenEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Props.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"

namespace Obrin::QELWorld {
namespace {

// The first three are the map's pure colours for free ground, wall and out of bounds. GREY has
// equal parts of all three and serves to test which channel is preferred.
const Engine::Color FREE{1, 0, 0, 1}, WALL{0, 1, 0, 1}, OUT{0, 0, 1, 1}, GREY{0.5f, 0.5f, 0.5f, 1};

// A map of pWidth x pHeight pixels, free but for a rule; rows counted from the bottom up.
RoundHazardMap Map(int pWidth, int pHeight, std::function<Engine::Color(int, int)> pFromBottom) {
    // The map asks for pixels with row 0 at the top, while the rules in these tests count from the
    // bottom. With a height of 20, row 19 of the map becomes row 0 of the rule.
    return RoundHazardMap(pWidth, pHeight, [pHeight, pFromBottom](int pX, int pY) { return pFromBottom(pX, pHeight - 1 - pY); });
}

TEST(CauldronPlacementTest, TheMapsColoursSayWhatLiesWhere) {
    // Red is preferred to green and green to blue: white counts as free ground and {0, 1, 1} as a
    // wall.
    const struct {
        Engine::Color pixel;
        TokenHazard hazard;
    } cases[] = {
        {FREE, TokenHazard::NONE},          {WALL, TokenHazard::BOUNCE},      {OUT, TokenHazard::MISS},
        {GREY, TokenHazard::NONE},          {{1, 1, 1, 1}, TokenHazard::NONE},  // red wins over the rest
        {{0, 1, 1, 1}, TokenHazard::BOUNCE}, {{0.8f, 0.8f, 0.8f, 1}, TokenHazard::NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHazardMap::Classify(c.pixel), c.hazard) << c.pixel.r << "," << c.pixel.g << "," << c.pixel.b;
}

TEST(CauldronPlacementTest, ALandingPointReadsTheMapFromTheBottomOfTheFrameAndOutsideIsOutOfBounds) {
    // 10 x 20 pixels over a 1000 x 2000 frame: the bottom half is free, a wall on the upper
    // left, out of bounds on the upper right.
    RoundHazardMap map = Map(10, 20, [](int x, int y) { return y < 10 ? FREE : x < 5 ? WALL : OUT; });
    // Points have x measured from the middle of the frame and y from its bottom edge, so x runs
    // from -500 to 500. The last two cases sit on either side of the row border: y 999 is 999 /
    // 2000 * 20 = 9.99, still row 9 and free, while y 1000 is row 10 and a wall on the left.
    const struct {
        Engine::Vec2 point;
        TokenHazard hazard;
    } cases[] = {
        {{0, 100}, TokenHazard::NONE},     {{-300, 1500}, TokenHazard::BOUNCE}, {{300, 1500}, TokenHazard::MISS},
        {{0, -10}, TokenHazard::MISS},     {{-600, 100}, TokenHazard::MISS},    {{0, 2100}, TokenHazard::MISS},
        {{499, 999}, TokenHazard::NONE},   {{-499, 1000}, TokenHazard::BOUNCE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.LandingCheck(c.point, 1000, 2000), c.hazard) << c.point.x << "," << c.point.y;
    EXPECT_EQ(RoundHazardMap().LandingCheck({0, 0}, 1000, 2000), TokenHazard::NONE) << "no map, no hazards";
}

TEST(CauldronPlacementTest, TheProbeMeetsTheFirstPixelThatIsNotFree) {
    // One pixel per frame unit; a wall at x >= 60 (frame x 10), out of bounds below y 20.
    RoundHazardMap map = Map(100, 100, [](int x, int y) { return y < 20 ? OUT : x >= 60 ? WALL : FREE; });
    // The same ground in pixels four times as large: the wall column 60 becomes 15 and the ground
    // row 20 becomes 5. The results must not depend on the map's resolution.
    RoundHazardMap quarter = Map(25, 25, [](int x, int y) { return y < 5 ? OUT : x >= 15 ? WALL : FREE; });
    // A result of 0 means free, 1 out of bounds and 2 a wall. The probe's x is its middle: at -1
    // with width 20 it ends at frame x 9, one short of the wall at 10, while at 0 with width 40 it
    // ends at 20 and meets it.
    const struct {
        const char* what;
        Engine::Rect probe;
        int result;
    } cases[] = {
        {"in the open", {-20, 50, 20, 10}, 0},
        {"reaching the wall", {0, 50, 40, 10}, 2},
        {"reaching below the ground", {-20, 22, 20, 10}, 1},
        {"on the edge of the wall", {-1, 50, 20, 10}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(map.CheckCauldronLocation(c.probe, 100, 100), c.result) << c.what;
        // The same ground at a quarter of the resolution over the same frame.
        EXPECT_EQ(quarter.CheckCauldronLocation(c.probe, 100, 100), c.result) << c.what << " (a smaller map)";
    }
}

// Builds a Cauldron from a small template and runs frames by hand. World, tweens, time and log are
// shared by the whole process, so TearDown has to put them all back.
class CauldronTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::RegisterUiComponents(Engine::ComponentRegistry::Instance());
        // The type has to be registered before Make, whose template asks for a component by this
        // name.
        Engine::ComponentRegistry::Instance().Register<Cauldron>("Cauldron");
        // A fixed seed makes the random positions the same on every run.
        Engine::Random::Seed(7);
        _log = Engine::Log::AddObserver([this](Engine::LogLevel, const std::string& pLine) { _lines.push_back(pLine); });
    }
    void TearDown() override {
        // The observer captures this fixture, so it must be gone before the fixture is destroyed.
        Engine::Log::RemoveObserver(_log);
        Engine::World::Instance().Reset();
        Engine::TweenEngine::Default().KillAll();
        Engine::Time::Reset();
    }
    // pFactors is pasted into the template as a JSON array, such as "[1, 0.5]". If parsing or
    // building fails, the test is marked as failed and null comes back, so callers check the
    // pointer before use.
    Cauldron* Make(const std::string& pFactors) {
        std::string text = R"({"name": "Cauldron", "components": [{"type": "Cauldron", "scaleAdjustements": )" + pFactors +
                           R"(, "ringSprite": "TokenToss/ring"}]})";
        std::string error;
        auto props = Engine::Props::Parse(text, &error);
        Engine::GameObject* object = props ? Engine::Template::InstantiateProps(*props, nullptr, "test", &error) : nullptr;
        EXPECT_NE(object, nullptr) << error;
        return object ? object->GetComponent<Cauldron>() : nullptr;
    }
    // Frames of 0.05 s as the main loop runs them.
    static void Step(int pFrames) {
        for (; pFrames > 0; --pFrames) {
            // Sets the frame's delta first, because the tween update below reads it from Time.
            Engine::Time::BeginFrame(0.05f);
            Engine::World::Instance().RunUpdate();
            Engine::TweenEngine::Default().Update(Engine::Time::deltaTime(), Engine::Time::unscaledDeltaTime());
            Engine::World::Instance().EndOfFrame();
        }
    }
    int Logged(const std::string& pText) const {
        int count = 0;
        // Counts lines, not occurrences: the comparison adds 1 for a line that holds the text,
        // however often it does.
        for (const auto& line : _lines) count += line.find(pText) != std::string::npos;
        return count;
    }
    std::vector<std::string> _lines;
    int _log = 0;
};

TEST_F(CauldronTest, ItLandsInItsBandAndLowerCauldronsAreBigger) {
    Cauldron* cauldron = Make("[1]");
    ASSERT_NE(cauldron, nullptr);
    // Read before any placement, so it holds the adjustment without a world factor; the scale
    // expected below is multiplied by it.
    const float aspect = cauldron->ScaleAdjustment();
    for (int i = 0; i < 50; ++i) {
        cauldron->RandomizePosition();
        Vec4 rim = cauldron->GetRimSize();
        ASSERT_GE(rim.x, Cauldron::MIN_X_POSITION);
        ASSERT_LE(rim.x, Cauldron::MAX_X_POSITION);
        ASSERT_GE(rim.y, Cauldron::MIN_Y_POSITION);
        ASSERT_LE(rim.y, Cauldron::MAX_Y_POSITION);
        // The height within the band as a share from 0 to 1. At the bottom k is 0 and the scale is
        // MAX_SCALE; at the top k is 1 and it is MIN_SCALE.
        float k = (rim.y - Cauldron::MIN_Y_POSITION) / (Cauldron::MAX_Y_POSITION - Cauldron::MIN_Y_POSITION);
        float scale = (Cauldron::MIN_SCALE + (Cauldron::MAX_SCALE - Cauldron::MIN_SCALE) * (1 - k)) * aspect;
        ASSERT_NEAR(cauldron->Scale(), scale, 1e-4f);
        EXPECT_NEAR(rim.z, scale * Cauldron::ELLIPSE_WIDTH, 1e-3f);
        Engine::Rect base = cauldron->GetBaseSize();
        EXPECT_NEAR(base.x + base.w / 2, rim.x, 1e-3f);
        EXPECT_NEAR(base.y + base.h / 2, rim.y + Cauldron::RECT_CENTER_Y, 1e-3f) << "the body's centre is not scaled";
        EXPECT_NEAR(base.h, scale * Cauldron::RECT_H, 1e-3f);
        // The probe takes its size from the rim and its position from the body, so a change to
        // either rectangle moves the area that is tested against the map.
        Engine::Rect probe = Cauldron::ProbeRect(rim, base);
        EXPECT_EQ(probe.x, base.x);
        EXPECT_EQ(probe.y, base.y - base.h / 2);
        EXPECT_EQ(probe.w, rim.z);
        EXPECT_EQ(probe.h, rim.w);
    }
}

TEST_F(CauldronTest, PlacementRetriesWithTheWorldsFactorAppliedOnce) {
    Cauldron* cauldron = Make("[1, 0.5]");
    ASSERT_NE(cauldron, nullptr);
    const float aspect = cauldron->ScaleAdjustment();
    int checks = 0;
    // World index 1 picks the factor 0.5. The check refuses three spots and accepts the fourth; a
    // factor multiplied in on each attempt would end at aspect * 0.0625 instead of aspect * 0.5.
    int attempts = cauldron->Place(1, [&](const Engine::Rect&) { return ++checks < 4 ? 2 : 0; });
    EXPECT_EQ(attempts, 4);
    EXPECT_FLOAT_EQ(cauldron->ScaleAdjustment(), aspect * 0.5f) << "not halved again on every attempt";
    EXPECT_EQ(Logged("Cauldron Placement Failed."), 0) << "retries that end in a place are not failures";
}

TEST_F(CauldronTest, PlacementGivesUpAfterItsLimitKeepingTheLastSpotAndLogsOnce) {
    Cauldron* cauldron = Make("[1]");
    ASSERT_NE(cauldron, nullptr);
    int checks = 0;
    Vec4 last;
    // Refuses every spot and notes the rim at the time of each check. Comparing the last one with
    // the final rim shows that the cauldron is not moved again after giving up.
    int attempts = cauldron->Place(0, [&](const Engine::Rect&) {
        ++checks;
        last = cauldron->GetRimSize();
        return 1;
    });
    EXPECT_EQ(attempts, Cauldron::MAX_PLACEMENT_ATTEMPTS);
    EXPECT_EQ(checks, Cauldron::MAX_PLACEMENT_ATTEMPTS);
    EXPECT_EQ(cauldron->GetRimSize(), last);
    EXPECT_EQ(Logged("Cauldron Placement Failed."), 1);
    EXPECT_EQ(Logged("100"), 1) << "the log names the attempts";
}

TEST_F(CauldronTest, RingsFadeInAroundItAndTheRoundWaitsForThem) {
    Cauldron* cauldron = Make("[1]");
    ASSERT_NE(cauldron, nullptr);
    Engine::GameObject* container = Engine::GameObject::Create("Rings");
    cauldron->SetRingContainer(container);
    cauldron->RandomizePosition();
    // The returned time is what the round has to wait. No frame has run yet, which is why the
    // rings are still fully transparent below.
    EXPECT_NEAR(cauldron->ShowRings(TossRound::RING_COUNT, 2), 3.45f, 1e-4f);
    const auto& rings = cauldron->Rings();
    ASSERT_EQ(rings.size(), 5u);
    // Ring widths as multiples of the ellipse width. Ring 0 is created but stays inactive, so that
    // a ring's place in the list matches its number.
    const float sizes[] = {1, 2.5f, 5, 7.5f, 10};
    for (size_t i = 0; i < rings.size(); ++i) {
        Engine::Image* ring = rings[i].Get();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->gameObject()->parent(), container);
        EXPECT_EQ(ring->gameObject()->activeSelf(), i != 0) << "ring 0 is the cauldron itself";
        EXPECT_NEAR(ring->gameObject()->rect().sizeDelta.x, Cauldron::ELLIPSE_WIDTH * sizes[i], 1e-3f);
        EXPECT_EQ(ring->color().a, 0) << "rings start transparent";
    }
    // The vertical offset from the rim grows with the cauldron's scale, unlike the ring widths
    // checked above.
    EXPECT_NEAR(rings[1].Get()->gameObject()->rect().anchoredPosition.y,
                cauldron->GetRimSize().y + Cauldron::RING_OFFSET_Y * cauldron->Scale(), 1e-3f);
    cauldron->HideRings();
    EXPECT_TRUE(cauldron->Rings().empty());
}

TEST_F(CauldronTest, OnlyTheScoringRingPulsesAndNotTheCauldronItself) {
    Cauldron* cauldron = Make("[1]");
    ASSERT_NE(cauldron, nullptr);
    cauldron->SetRingContainer(Engine::GameObject::Create("Rings"));
    cauldron->RandomizePosition();
    const Engine::Color pulse = cauldron->RingPulseColor();
    // Covers no pulse for ring 0, a pulse for the inner ring 2 and the outermost ring 4, and 6,
    // which is past the last ring and must leave them all at rest. The rings are shown again
    // without HideRings in between, so ShowRings has to start them over.
    for (int scoring : {0, 2, 4, 6}) {
        SCOPED_TRACE(scoring);
        cauldron->ShowRings(TossRound::RING_COUNT, scoring);
        // Faded in after 0.45 s; the pulse starts at 1.2 s and reaches its colour 0.35 s later.
        Step(31);
        // 31 frames of 0.05 s make 1.55 s, which is 1.2 + 0.35, the moment the pulse reaches its
        // colour.
        const auto& rings = cauldron->Rings();
        for (int i = 0; i < static_cast<int>(rings.size()); ++i) {
            Engine::Color c = rings[i].Get()->color();
            // The tolerance is wider for the pulsing ring because its colour is still moving when
            // it is sampled. The others rest at full green and an alpha of 0.25.
            if (i == scoring && i != 0) {
                EXPECT_NEAR(c.g, pulse.g, 0.05f) << "ring " << i;
                EXPECT_NEAR(c.a, pulse.a, 0.05f) << "ring " << i;
            } else {
                EXPECT_NEAR(c.g, 1, 1e-3f) << "ring " << i;
                EXPECT_NEAR(c.a, 0.25f, 1e-3f) << "ring " << i;
            }
        }
    }
}

}  // namespace
}  // namespace Obrin::QELWorld
