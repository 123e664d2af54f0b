/*
 * Checks keyframed curves and Catmull-Rom paths at their keys, between them, past their ends and
 * on empty or collapsed input. Each test builds its objects from literal values and queries them
 * directly, so the tests share no state. Keys and end points are compared exactly, while values in
 * between mostly get a tolerance or a range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/CatmullRomPath.h"

namespace Engine {
namespace {

TEST(AnimationCurve, HermiteBetweenKeysFlatOutside) {
    // The keys arrive out of time order, so a start of 0 and an end of 2 depend on the curve
    // sorting them.
    AnimationCurve curve({{1, 10, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}});
    EXPECT_EQ(curve.StartTime(), 0);
    EXPECT_EQ(curve.EndTime(), 2);
    EXPECT_EQ(curve.Evaluate(-1), 0);
    EXPECT_EQ(curve.Evaluate(1), 10);
    EXPECT_EQ(curve.Evaluate(3), 0);
    // Flat tangents: the smoothstep shape, halfway in value at halfway in time.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 5);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 10 * (3 * 0.0625f - 2 * 0.015625f));
}

TEST(AnimationCurve, LinearStepAndEmpty) {
    AnimationCurve line = AnimationCurve::Linear(0, 2, 4, 10);
    EXPECT_FLOAT_EQ(line.Evaluate(1), 4);
    EXPECT_FLOAT_EQ(line.Evaluate(3), 8);
    float inf = std::numeric_limits<float>::infinity();
    // The infinite tangent on the first key holds its value of 1 until the next key is reached.
    AnimationCurve step({{0, 1, 0, inf}, {1, 5, 0, 0}});
    EXPECT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_EQ(step.Evaluate(1), 5);
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0);
    EXPECT_EQ(AnimationCurve::Constant(7).Evaluate(100), 7);
}

TEST(CatmullRomPath, PassesThroughItsPointsAndEndsOnThem) {
    CatmullRomPath path({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 10);
    EXPECT_EQ(path.Evaluate(0), (Vec3{0, 0, 0}));
    EXPECT_EQ(path.Evaluate(1), (Vec3{10, 10, 0}));
    EXPECT_EQ(path.SegmentPoint(1, 0), (Vec3{10, 0, 0}));
    EXPECT_GT(path.Length(), 20);
    // The straight legs add up to 20, and the bulge of the curve may add at most about 2.6 to
    // that.
    EXPECT_LT(path.Length(), 10 * std::sqrt(2.0f) * 1.6f);
    // Halfway by length is near the corner point, the two legs being equally long.
    EXPECT_LT((path.Evaluate(0.5f) - Vec3{10, 0, 0}).Length(), 1.5f);
}

TEST(CatmullRomPath, DegenerateInputs) {
    EXPECT_EQ(CatmullRomPath().Evaluate(0.5f), (Vec3{}));
    EXPECT_EQ(CatmullRomPath({{1, 2, 3}}).Evaluate(0.5f), (Vec3{1, 2, 3}));
    // Coinciding points give a path of zero length, which a lookup by distance must not divide by.
    CatmullRomPath still({{1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(still.Evaluate(0.5f), (Vec3{1, 1, 1}));
}

}  // namespace
}  // namespace Engine
