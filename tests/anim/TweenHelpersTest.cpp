// The property helpers on real objects and components.
#include <memory>

#include "engine/anim/TweenHelpers.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Opacity.h"
#include "engine/ui/Text.h"
#include "tests/anim/TweenFixture.h"

namespace Engine::TweenTest {
namespace {

class TweenHelpers : public TweenFixture {
protected:
    // Roots added to the World singleton would outlive the test, so they are dropped before the
    // base class kills the remaining tweens.
    void TearDown() override {
        World::Instance().Reset();
        TweenFixture::TearDown();
    }

    // A fixture member is destroyed after TearDown, so the object is still there while its tweens
    // are being killed.
    std::unique_ptr<GameObject> object = std::make_unique<GameObject>("object");
    RectTransform& rect() { return object->rect(); }
};

TEST_F(TweenHelpers, PositionHelpersMoveOnlyTheirAxes) {
    rect().anchoredPosition = {10, 20, 5};
    // Halfway from 20 to 120 is 70. The other two axes must keep the values set above.
    TweenAnchorPosY(object.get(), 120, 1).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_EQ(rect().anchoredPosition, (Vec3{10, 70, 5}));
    Step(0.5f);
    EXPECT_EQ(rect().anchoredPosition, (Vec3{10, 120, 5}));

    // Each further tween starts from where the one before it ended. These use the default ease, so
    // only their end values are checked.
    TweenAnchorPosX(object.get(), -10, 0.5f);
    Step(0.5f);
    EXPECT_EQ(rect().anchoredPosition, (Vec3{-10, 120, 5}));

    // The target has two values, so the depth of 5 must survive.
    TweenAnchorPos(object.get(), {1, 2}, 0.5f);
    Step(0.5f);
    EXPECT_EQ(rect().anchoredPosition, (Vec3{1, 2, 5}));

    TweenLocalPosition(object.get(), {3, 4, -1}, 0.5f);
    Step(0.5f);
    EXPECT_EQ(rect().anchoredPosition, (Vec3{3, 4, -1}));
}

TEST_F(TweenHelpers, WritingTheRectangleCountsAsAChange) {
    // The counter is static rather than kept per object, so the test asks only for growth and not
    // for an exact amount.
    uint64_t before = GameObject::ChangeCounter();
    TweenAnchorPosY(object.get(), 50, 0.5f);
    Step(0.25f);
    EXPECT_GT(GameObject::ChangeCounter(), before);
}

TEST_F(TweenHelpers, ScaleAndRotation) {
    TweenScale(object.get(), {2, 2, 1}, 0.5f).SetEase(Ease::Linear);
    // From 350 the short way to 30 is 40 degrees forward, so the tween runs towards 390 and passes
    // 370 at half time.
    rect().rotation = 350;
    TweenRotation(object.get(), 30, 0.5f).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_EQ(rect().localScale, (Vec3{1.5f, 1.5f, 1}));
    EXPECT_FLOAT_EQ(rect().rotation, 370);  // the short way, through 360
    Step(0.25f);
    // The end value is the 30 that was asked for, not the 390 the tween was heading for.
    EXPECT_EQ(rect().rotation, 30);

    // From 30 to 390 is a full turn, with 210 halfway. The short way would see the same angle and
    // not move at all.
    TweenRotation(object.get(), 390, 0.5f, false).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_FLOAT_EQ(rect().rotation, 210);  // the long way, as asked
}

TEST_F(TweenHelpers, OpacityUsesTheCanvasGroupThenTheText) {
    auto* group = object->AddComponent<CanvasGroup>();
    // The group takes the fade when there is one, so its alpha is halfway from 1 to 0 after half
    // the time.
    TweenOpacity(object.get(), 0, 0.5f).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);

    auto label = std::make_unique<GameObject>("label");
    auto* text = label->AddComponent<Text>();
    // Without a group the text's own alpha is tweened: halfway from 1 to 0.2 is 0.6.
    TweenOpacity(label.get(), 0.2f, 0.5f).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_FLOAT_EQ(text->color().a, 0.6f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(GetOpacity(label.get()), 0.2f);
    // The first of the two steps above also finished the group's fade, and the second must not
    // move it again.
    EXPECT_EQ(group->alpha(), 0);
}

TEST_F(TweenHelpers, CanvasGroupAlphaAndColour) {
    auto* group = object->AddComponent<CanvasGroup>();
    auto* text = object->AddComponent<Text>();
    TweenCanvasGroupAlpha(group, 0.5f, 0.5f);
    // Green falls from 1 to 0 and is 0.5 halfway. The group's alpha is tweened at the same time on
    // the same object, and neither may disturb the other.
    TweenColor(text, Color{1, 0, 0, 1}, 0.5f).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_FLOAT_EQ(text->color().g, 0.5f);
    Step(0.25f);
    EXPECT_EQ(group->alpha(), 0.5f);
    EXPECT_EQ(text->color(), (Color{1, 0, 0, 1}));
}

TEST_F(TweenHelpers, PathHelperFollowsThePoints) {
    rect().anchoredPosition = {0, 0, 0};
    // InOutSine is 0.5 at half time, which is half the path's length. The two legs are nearly
    // mirror images, so that lies close to the middle point.
    TweenAnchorPath(object.get(), {{0, 0, 0}, {50, 100, 0}, {100, 0, 10}}, 0.5f).SetEase(Ease::InOutSine);
    Step(0.25f);
    EXPECT_NEAR(rect().anchoredPosition.x, 50, 5);
    EXPECT_GT(rect().anchoredPosition.y, 90);
    Step(0.25f);
    EXPECT_EQ(rect().anchoredPosition, (Vec3{100, 0, 10}));
}

TEST_F(TweenHelpers, NullObjectsGiveInactiveTweens) {
    // Setters chained onto an inactive handle must be harmless, so callers need no null check. The
    // id must not be registered either, which the last line of the test checks.
    EXPECT_FALSE(TweenAnchorPosY(nullptr, 1, 1).SetEase(Ease::InSine).SetId("x").IsActive());
    EXPECT_FALSE(TweenAnchorPos(nullptr, {1, 1}, 1));
    EXPECT_FALSE(TweenAnchorPosX(nullptr, 1, 1));
    EXPECT_FALSE(TweenLocalPosition(nullptr, {}, 1));
    EXPECT_FALSE(TweenAnchorPath(nullptr, {{1, 1, 1}}, 1));
    EXPECT_FALSE(TweenScale(nullptr, {1, 1, 1}, 1));
    EXPECT_FALSE(TweenRotation(nullptr, 1, 1));
    EXPECT_FALSE(TweenOpacity(nullptr, 1, 1));
    EXPECT_FALSE(TweenCanvasGroupAlpha(nullptr, 1, 1).OnComplete([] {}));
    // A bare nullptr carries no component type, so the cast supplies it.
    EXPECT_FALSE(TweenColor(static_cast<Text*>(nullptr), Color{}, 1));
    EXPECT_EQ(Tweens().ActiveCount(), 0);
    EXPECT_FALSE(Tweens().IsTweening("x"));
}

TEST_F(TweenHelpers, TweenEndsWithAnObjectDestroyedAtTheEndOfTheFrame) {
    GameObject* root = World::Instance().AddRoot(std::make_unique<GameObject>("root"));
    auto* group = root->AddComponent<CanvasGroup>();
    int completes = 0;
    // One tween is made through a component and the other through the object, and both must end
    // when the root goes.
    TweenCanvasGroupAlpha(group, 0, 1).OnComplete([&] { ++completes; });
    TweenScale(root, {2, 2, 2}, 1).OnComplete([&] { ++completes; });
    Step(0.25f);
    Destroy(root);
    EXPECT_EQ(Tweens().ActiveCount(), 2);  // destruction waits for the end of the frame
    World::Instance().EndOfFrame();
    EXPECT_EQ(Tweens().ActiveCount(), 0);
    // Two seconds is well past both durations, so a tween that had outlived its object would have
    // completed by now.
    Step(0.25f, 8);
    EXPECT_EQ(completes, 0);
}

TEST_F(TweenHelpers, KillByTargetFindsTheHelpersTweens) {
    TweenAnchorPosY(object.get(), 10, 1);
    TweenScale(object.get(), {2, 2, 2}, 1);
    EXPECT_TRUE(Tweens().IsTweening(object.get()));
    // No frame has run yet, so completing has to take both tweens from their untouched start
    // straight to the end. The helpers set the object as target themselves.
    EXPECT_EQ(Tweens().KillByTarget(object.get(), true), 2);
    EXPECT_EQ(rect().anchoredPosition.y, 10);
    EXPECT_EQ(rect().localScale, (Vec3{2, 2, 2}));
}

}  // namespace
}  // namespace Engine::TweenTest
