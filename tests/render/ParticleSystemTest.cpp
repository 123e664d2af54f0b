/*
 * Drives a particle system with a simulated clock and checks births, deaths, randomness, motion,
 * template settings and finally drawn pixels. Each scene starts from a quiet system, so a test
 * states just the settings it is about, then steps whole frames and reads the live particles. Time
 * and the random generator are shared by the whole process, which is why they are put back to a
 * known state before every test. The last test also renders, turning canvas units into pixels at
 * five to one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Props.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/UiComponents.h"
#include "tests/render/RenderTestSupport.h"

using namespace Engine;
using namespace RenderTest;

namespace {

constexpr float STEP = 1.0f / 60;

class ParticleTest : public RenderFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates root, which System uses as the default
        // parent.
        RenderFixture::SetUp();
        Time::Reset();
        // A fixed seed makes random lifetimes come out the same from run to run, so the checks on
        // partial counts are repeatable.
        Random::Seed(1234);
    }

    // A system that does nothing until told: no rate, no bursts, long lives, no motion.
    ParticleSystem* System(const std::function<void(ParticleSystem::Settings&)>& pSetup, GameObject* pParent = nullptr) {
        // Without a parent of its own the node hangs under root as it is now, so a test that
        // resets the world must assign a new root before calling this.
        GameObject* node = Node("Particles", pParent ? pParent : root, {0, 0}, {100, 100});
        auto* system = node->AddComponent<ParticleSystem>();
        ParticleSystem::Settings& s = system->settings();
        s.rate = 0;
        // Ten seconds outlasts the longest run in the emission cases (3 s), so there the live
        // count equals the number born.
        s.lifetime = {10, 10};
        s.speed = {0, 0};
        // The test's changes go over the quiet defaults and before Play, so the first simulated
        // frame already uses them.
        pSetup(s);
        system->Play();
        return system;
    }

    // Frames of the simulated clock.
    void Run(float pSeconds) {
        // Rounding rather than truncating keeps the frame count right when the division lands just
        // below a whole number: 0.3 s is 18 frames even if it computes as 17.999.
        int frames = static_cast<int>(std::lround(pSeconds / STEP));
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the update, so components updating in this frame see its time
            // step.
            Time::BeginFrame(STEP);
            World::Instance().RunUpdate();
        }
    }
};

struct EmissionCase {
    const char* name;
    // Applied on top of the quiet defaults set in System.
    std::function<void(ParticleSystem::Settings&)> setup;
    float seconds;
    // Live particles after the run, which includes the effect of the cap.
    size_t expected;
};

class EmissionTest : public ParticleTest, public ::testing::WithParamInterface<EmissionCase> {};

TEST_P(EmissionTest, EmitsTheCountsItIsGiven) {
    ParticleSystem* system = System(GetParam().setup);
    Run(GetParam().seconds);
    EXPECT_EQ(system->particleCount(), GetParam().expected);
}

// The lambda at the end turns each case's name into part of the test's name, so names must be
// unique and limited to characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmissionTest,
    ::testing::Values(
        EmissionCase{"BurstAtTheStart", [](auto& s) { s.bursts = {{0, 25}}; }, STEP, 25},
        EmissionCase{"BurstNotYetDue", [](auto& s) { s.bursts = {{0.5f, 10}}; }, 0.4f, 0},
        EmissionCase{"BurstOnceDue", [](auto& s) { s.bursts = {{0.5f, 10}}; }, 0.6f, 10},
        EmissionCase{"RatePerSecond", [](auto& s) { s.rate = 30; }, 2, 60},
        EmissionCase{"LoopingCyclesBurstAgain",
                     [](auto& s) {
                         // Cycles start at 0, 1 and 2 s within the 2.5 s run, so three bursts of 5
                         // make 15.
                         s.duration = 1;
                         s.bursts = {{0, 5}};
                     },
                     2.5f, 15},
        EmissionCase{"OneCycleWithoutLoop",
                     [](auto& s) {
                         s.duration = 1;
                         s.loop = false;
                         s.bursts = {{0, 5}};
                         // Ten a second over the single one-second cycle adds 10 to the burst's 5;
                         // the two seconds after it add nothing.
                         s.rate = 10;
                     },
                     3, 15},
        EmissionCase{"CappedAtMaxParticles",
                     [](auto& s) {
                         // The burst asks for 50, but the live count stops at 12.
                         s.maxParticles = 12;
                         s.bursts = {{0, 50}};
                     },
                     STEP, 12}),
    [](const ::testing::TestParamInfo<EmissionCase>& pInfo) { return std::string(pInfo.param.name); });

TEST_F(ParticleTest, ParticlesDieAfterTheirLifetime) {
    ParticleSystem* system = System([](auto& s) {
        s.bursts = {{0, 50}};
        // Lives are drawn between the two ends, so the three runs look before the shortest life
        // ends (0.45 s), between the ends (0.75 s) and after the longest (1.05 s).
        s.lifetime = {0.5f, 1};
        s.loop = false;
        // A short single cycle ends emission early; otherwise the looping burst would add
        // particles and isAlive could not turn false at the end.
        s.duration = 0.1f;
    });
    Run(0.45f);
    EXPECT_EQ(system->particleCount(), 50u);
    Run(0.3f);
    EXPECT_GT(system->particleCount(), 0u);
    EXPECT_LT(system->particleCount(), 50u);
    for (const auto& p : system->particles()) EXPECT_LT(p.age, p.lifetime);
    Run(0.3f);
    EXPECT_EQ(system->particleCount(), 0u);
    EXPECT_FALSE(system->isAlive());
}

TEST_F(ParticleTest, StopLetsLiveOnesFinishAndClearRemovesThem) {
    ParticleSystem* system = System([](auto& s) {
        s.rate = 50;
        s.lifetime = {1, 1};
    });
    Run(0.5f);
    // About 25 are born in half a second at 50 a second; the exact number is kept for comparison
    // instead of being assumed.
    size_t live = system->particleCount();
    EXPECT_GT(live, 10u);
    system->Stop();
    // The oldest particle is now at most 0.9 s old, still under its one-second life.
    Run(0.4f);
    EXPECT_EQ(system->particleCount(), live) << "none born, none old enough to die";
    // 1.05 s have passed since Stop, so even a particle born in the last emitting frame has
    // expired.
    Run(0.65f);
    EXPECT_EQ(system->particleCount(), 0u) << "the youngest lived its second";

    system->Play();
    Run(0.5f);
    EXPECT_GT(system->particleCount(), 0u);
    system->Clear();
    EXPECT_EQ(system->particleCount(), 0u);
    EXPECT_TRUE(system->isPlaying()) << "clearing does not stop emission";
    Run(0.2f);
    EXPECT_GT(system->particleCount(), 0u);
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
    auto run = [&](uint64_t pSeed) {
        // Both runs need the same starting point, so the scene, its root and the random sequence
        // are all renewed before the system is made.
        World::Instance().Reset();
        root = GameObject::Create("Canvas");
        Random::Seed(pSeed);
        ParticleSystem* system = System([](auto& s) {
            s.rate = 40;
            s.lifetime = {0.5f, 2};
            s.speed = {50, 300};
            s.spread = 120;
            s.size = {5, 30};
            s.emitterSize = {200, 50};
        });
        Run(1);
        std::vector<float> values;
        // Flattened to plain floats so that whole runs can be compared with one vector comparison,
        // in which order counts too.
        for (const auto& p : system->particles())
            values.insert(values.end(), {p.position.x, p.position.y, p.velocity.x, p.velocity.y, p.lifetime, p.startSize});
        return values;
    };
    std::vector<float> first = run(7);
    ASSERT_FALSE(first.empty());
    // Exact equality is intended: the same seed and the same steps must repeat every float, not
    // merely come close.
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

TEST_F(ParticleTest, GravityBendsThePath) {
    auto at = [&](Vec2 pGravity) {
        World::Instance().Reset();
        root = GameObject::Create("Canvas");
        ParticleSystem* system = System([&](auto& s) {
            s.bursts = {{0, 1}};
            s.direction = 0;
            s.speed = {100, 100};
            s.gravity = pGravity;
        });
        Run(1);
        // A fatal assertion cannot be used in a lambda that returns a value, so the check is
        // non-fatal and the next line guards front() against an empty list.
        EXPECT_EQ(system->particleCount(), 1u);
        return system->particleCount() ? system->particles().front().position : Vec2{};
    };
    Vec2 straight = at({0, 0});
    // 100 units a second for one second; a single step moves 1.7 units, which the tolerance of 2
    // covers.
    EXPECT_NEAR(straight.x, 100, 2);
    EXPECT_NEAR(straight.y, 0, 0.01f);
    Vec2 falling = at({0, -200});
    EXPECT_NEAR(falling.x, straight.x, 0.01f);
    EXPECT_NEAR(falling.y, -100, 4);  // half of g t^2, give or take the step
}

TEST_F(ParticleTest, TemplatesNameItAndSetItUp) {
    // The registry can create the component by name once the UI components are registered.
    RegisterUiComponents(ComponentRegistry::Instance());
    auto component = ComponentRegistry::Instance().Create("ParticleSystem");
    // The component returned by the registry stays the owner; this pointer is a typed view of it.
    auto* system = dynamic_cast<ParticleSystem*>(component.get());
    ASSERT_NE(system, nullptr);
    auto props = Props::Parse(R"({"duration": 2, "loop": false, "rate": 5, "bursts": [{"time": 0.5, "count": 8}],
        "lifetime": [2, 1], "speed": 40, "direction": 270, "spread": 30, "gravity": [0, -10], "size": [4, 8],
        "color": "#FF0000", "sizeOverLife": [{"t": 1, "value": 0}, {"t": 0, "value": 2}],
        "opacityOverLife": [{"t": 0, "value": 1}, {"t": 1, "value": 0}],
        "colorOverLife": [{"t": 0, "color": "#FFFFFF"}, {"t": 1, "color": "#000000"}], "sprite": "fx/spark"})");
    ASSERT_TRUE(props);
    std::string error;
    ASSERT_TRUE(system->Configure(*props, &error)) << error;
    const auto& s = system->settings();
    EXPECT_FALSE(s.loop);
    EXPECT_EQ(s.bursts.size(), 1u);
    // The template gives [2, 1]; the ends are put in ascending order.
    EXPECT_EQ(s.lifetime, (Vec2{1, 2}));
    // A single number in the template fills both ends of the range.
    EXPECT_EQ(s.speed, (Vec2{40, 40}));
    EXPECT_EQ(s.gravity, (Vec2{0, -10}));
    EXPECT_EQ(s.sprite, "fx/spark");
    // Keys are put in order; a particle half way through its life sits between them.
    ParticleSystem::Particle half;
    half.lifetime = 2;
    half.age = 1;
    half.startSize = 10;
    // The size curve runs from 2 at birth to 0 at death, so half way the factor is 1 and the size
    // stays 10.
    EXPECT_FLOAT_EQ(system->SizeOf(half), 10);
    // Red times the mid grey between white and black gives 0.5 in red and 0 in green; the opacity
    // curve gives alpha 0.5.
    Color c = system->ColorOf(half);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0);
    EXPECT_FLOAT_EQ(c.a, 0.5f);

    // All of these parse as JSON, so the refusal has to come from Configure: text for a range,
    // three numbers for a range, a burst without a count, a key without its time and an unreadable
    // colour.
    for (const char* bad : {R"({"lifetime": "long"})", R"({"speed": [1, 2, 3]})", R"({"bursts": [{"time": 1}]})",
                            R"({"sizeOverLife": [{"value": 1}]})", R"({"colorOverLife": [{"t": 0, "color": "pink"}]})"}) {
        // A new system for each template keeps one refusal from influencing the next.
        ParticleSystem fresh;
        std::string message;
        EXPECT_FALSE(fresh.Configure(*Props::Parse(bad), &message)) << bad;
        EXPECT_FALSE(message.empty()) << bad;
    }
}

TEST_F(ParticleTest, DrawnFramesShowParticlesWithTheirObject) {
    Background({1, 1, 1, 1});
    // Flies right 200 canvas units in the first second; its object is scaled twice.
    GameObject* scaled = Node("Scaled", root, {0, 0}, {10, 10});
    // The scale reaches the particle's path and size: 200 units become 400, or 80 pixels, and its
    // 40 units become a 16-pixel square, wide enough to absorb a step of timing error.
    scaled->rect().localScale = {2, 2, 1};
    System(
        [](auto& s) {
            s.bursts = {{0, 1}};
            s.direction = 0;
            s.speed = {200, 200};
            s.size = {40, 40};
            s.color = {1, 0, 0, 1};
        },
        scaled);
    // Starts above the screen and falls onto it, at half opacity.
    GameObject* above = Node("Above", root, {-300, 1100}, {10, 10});
    System(
        [](auto& s) {
            s.bursts = {{0, 1}};
            s.direction = -90;
            s.speed = {500, 500};
            s.size = {100, 100};
            s.color = {0, 0, 1, 1};
            // A single key holds for the whole life, so the opacity is one half whatever the age.
            s.opacityOverLife = {{0, 0.5f}};
        },
        above);
    Run(1.0f);
    ASSERT_TRUE(target->Render());
    // 400 canvas units right of the centre is 80 pixels.
    EXPECT_TRUE(Near(At(108 + 80, 192), RED));
    // Where the particle would be if its object's scale were ignored: 200 / 5 = 40 pixels.
    EXPECT_TRUE(Near(At(108 + 40, 192), WHITE));
    // y 1100 - 500 = 600 canvas units up: pixel row 192 - 120; half blue over white.
    EXPECT_TRUE(Near(At(108 - 60, 192 - 120), {128, 128, 255, 255}));
}

}  // namespace
