/*
 * Checks the easing functions by their end values, known points, symmetry and range, and checks
 * the lookup between eases and names. Most tests are tables or loops over the enum that call
 * EaseEvaluate, with a trace naming the ease that failed. The functions are called without any
 * setup, so no test depends on another.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Ease.h"

namespace Engine {
namespace {

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOneExactly) {
    // The loop casts each index to an ease, which relies on the enum running from 0 to EASE_COUNT
    // - 1 without gaps.
    for (int i = 0; i < EASE_COUNT; ++i) {
        Ease ease = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(EaseName(ease)));
        // The comparison is exact, so a formula that only comes close to its ends needs them
        // pinned: 2^(10t - 10) would give about 0.001 at 0.
        EXPECT_EQ(EaseEvaluate(ease, 0), 0.0f);
        EXPECT_EQ(EaseEvaluate(ease, 1), 1.0f);
        // Outside 0..1 the time is clamped.
        EXPECT_EQ(EaseEvaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(EaseEvaluate(ease, 1.5f), 1.0f);
        // Comparisons with NaN are false, so a clamp has to be written so that NaN ends up at 0
        // instead of passing through.
        EXPECT_EQ(EaseEvaluate(ease, std::nanf("")), 0.0f);
    }
}

TEST(Ease, KnownValuesInBetween) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The in-out curves are made of two halves: InOutQuad gives 2 * 0.25 * 0.25 = 0.125 at 0.25
    // and 1 - 0.125 = 0.875 at 0.75.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InSine, 0.5f, 1 - std::cos(0.25f * 3.14159265f)},
        {Ease::OutSine, 0.5f, std::sin(0.25f * 3.14159265f)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EaseName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(EaseEvaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(Ease, InAndOutMirrorEachOther) {
    const Ease pairs[][2] = {{Ease::InSine, Ease::OutSine},   {Ease::InQuad, Ease::OutQuad},
                             {Ease::InCubic, Ease::OutCubic}, {Ease::InQuart, Ease::OutQuart},
                             {Ease::InQuint, Ease::OutQuint}, {Ease::InCirc, Ease::OutCirc},
                             {Ease::InBack, Ease::OutBack},   {Ease::InBounce, Ease::OutBounce},
                             {Ease::InExpo, Ease::OutExpo},   {Ease::InElastic, Ease::OutElastic}};
    for (auto& pair : pairs) {
        SCOPED_TRACE(std::string(EaseName(pair[0])));
        // Turning an out curve by half a turn gives its in curve. At 0.25 InQuad is 0.0625, and
        // OutQuad at 0.75 is 0.9375, which is 1 - 0.0625.
        for (float t = 0.05f; t < 1; t += 0.1f)
            EXPECT_NEAR(EaseEvaluate(pair[0], t), 1 - EaseEvaluate(pair[1], 1 - t), 1e-5f);
    }
}

TEST(Ease, BackAndElasticLeaveTheUnitRange) {
    auto extremes = [](Ease pEase) {
        // Starting from 0 and 1 means that a curve which stays in range returns exactly {0, 1},
        // whatever its samples are.
        float low = 0, high = 1;
        for (int i = 1; i < 1000; ++i) {
            float v = EaseEvaluate(pEase, float(i) / 1000);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        return std::pair{low, high};
    };
    EXPECT_LT(extremes(Ease::InBack).first, -0.05f);
    EXPECT_GT(extremes(Ease::OutBack).second, 1.05f);
    EXPECT_LT(extremes(Ease::InOutBack).first, -0.05f);
    EXPECT_GT(extremes(Ease::InOutBack).second, 1.05f);
    EXPECT_GT(extremes(Ease::OutElastic).second, 1.1f);
    EXPECT_LT(extremes(Ease::InElastic).first, -0.1f);
    // The power curves never overshoot.
    EXPECT_EQ(extremes(Ease::InOutCubic), (std::pair{0.0f, 1.0f}));
}

TEST(Ease, NamesRoundTripIgnoringCase) {
    for (int i = 0; i < EASE_COUNT; ++i) {
        Ease ease = static_cast<Ease>(i);
        std::string upper(EaseName(ease));
        // toupper is undefined for negative values, which a plain char may hold, hence the cast to
        // unsigned char.
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        bool known = false;
        EXPECT_EQ(EaseFromName(upper, &known), ease);
        EXPECT_TRUE(known);
    }
    // Starting from true shows that the failed lookup itself writes false. The ease returned for
    // an unknown name is Linear.
    bool known = true;
    EXPECT_EQ(EaseFromName("OutWobble", &known), Ease::Linear);
    EXPECT_FALSE(known);
    EXPECT_EQ(EaseName(Ease::OutBack), "OutBack");
}

}  // namespace
}  // namespace Engine
