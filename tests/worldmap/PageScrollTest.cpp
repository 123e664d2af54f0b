// The map's scroller on a small tree: drags and the wheel move the content within its limits,
// past the soft limit the content follows more slowly until the hard limit, and on release it
// eases back to the last position inside the soft limit on the simulated clock.
#include <gtest/gtest.h>

#include "app/world/PageScroll.h"
#include "engine/anim/TweenEngine.h"
#include "engine/core/Props.h"
#include "engine/core/Time.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/EventSystem.h"
#include "tests/ui/UiTestSupport.h"

using namespace Engine;
using Obrin::QELWorld::PageScroll;

namespace {

class PageScrollTest : public UiTest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        PageScroll::Clear();
        GameObject* root = Root();
        GameObject* page = Panel("Page", root, {0, 0}, {1080, 1920});
        content = Node("Content", page, {0, 0}, {1080, 6000});
        scroll = page->AddComponent<PageScroll>();
        std::string error;
        auto props = Props::Parse(R"({"wheelStep": 100})");
        scroll->Configure(*props, &error);
        BindContent();
        scroll->SetSoftLimit(1000);
        scroll->LowerLimit = -6000;
        Frame();  // Start: the rest position is read
    }
    void TearDown() override {
        TweenEngine::Default().KillAll();
        PageScroll::Clear();
        UiFixture::TearDown();
    }
    void BindContent() {
        FieldBinder binder({{"_scrollContent", "Content"}}, {}, [this](const std::string& pPath) {
            return content->parent()->Find(pPath);
        }, "PageScroll");
        scroll->DeclareFields(binder);
    }
    // One simulated frame of the clock, the tweens and the components.
    void Tick(float pSeconds = 1.0f / 60) {
        Time::BeginFrame(pSeconds);
        Frame();
        TweenEngine::Default().Update(Time::deltaTime(), Time::unscaledDeltaTime());
    }
    void Settle(float pSeconds) {
        for (float t = 0; t < pSeconds; t += 1.0f / 60) Tick();
    }
    // A drag in steps of pStep canvas units (1 pixel is 2 canvas units), still held at the end.
    void DragBy(float pCanvasY, int pSteps = 10) {
        Vec2 at = CentreOf(content->parent());
        Pointer(PointerAction::Down, at);
        EventSystem::Instance().ProcessEvents();
        for (int i = 1; i <= pSteps; ++i) {
            // Target pixels have y down: a move up on the canvas is a smaller y.
            Pointer(PointerAction::Move, {at.x, at.y - pCanvasY / 2 * i / pSteps});
            EventSystem::Instance().ProcessEvents();
        }
        last = {at.x, at.y - pCanvasY / 2};
    }
    void Release() {
        Pointer(PointerAction::Up, last);
        EventSystem::Instance().ProcessEvents();
    }
    float Y() const { return content->rect().anchoredPosition.y; }

    GameObject* content = nullptr;
    PageScroll* scroll = nullptr;
    Vec2 last;
};

TEST_F(PageScrollTest, ADragInsideTheSoftLimitStaysWhereItWasLeft) {
    DragBy(-600);
    Release();
    EXPECT_NEAR(Y(), -600, 1);
    EXPECT_NEAR(PageScroll::LastValidPosition(), -600, 1);
    Settle(0.5f);
    EXPECT_NEAR(Y(), -600, 1) << "a resting position inside the limits does not move";
    EXPECT_FALSE(scroll->TweenActive());
}

TEST_F(PageScrollTest, PastTheSoftLimitTheContentSlowsToAStopAtTheHardLimitAndEasesBack) {
    DragBy(-1150, 23);  // 50 units at a time: the factor falls as the content passes -1000
    EXPECT_LT(Y(), -1000);
    EXPECT_GT(Y(), -1150) << "past the soft limit a drag moves the content less than the pointer";
    EXPECT_LT(scroll->ScrollFactor(), 1);
    DragBy(-3000, 60);
    EXPECT_GE(Y(), -1300) << "the content never passes the hard limit (soft + 300)";
    EXPECT_NEAR(PageScroll::LastValidPosition(), -1000, 0.01);
    Release();
    Settle(0.1f);
    EXPECT_TRUE(scroll->TweenActive()) << "released past the soft limit, it eases back";
    Settle(0.2f);
    EXPECT_NEAR(Y(), -1000, 0.5) << "back at the soft limit within 0.2 s";
    EXPECT_FLOAT_EQ(scroll->ScrollFactor(), 1);
}

TEST_F(PageScrollTest, LimitsOfTheContentAndOfTheWheel) {
    struct Case {
        const char* name;
        float wheelSteps;
        float expected;
    } cases[] = {
        {"the wheel turned away shows what is above", 3, -300},
        {"the wheel turned back goes no lower than the rest position", -9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventSystem::Instance().InjectScroll(CentreOf(content->parent()), {0, c.wheelSteps});
        EventSystem::Instance().ProcessEvents();
        EXPECT_NEAR(Y(), c.expected, 0.5);
        Settle(0.3f);
        EXPECT_NEAR(Y(), c.expected, 0.5);
    }
    DragBy(400);
    Release();
    EXPECT_NEAR(Y(), 0, 0.5) << "dragging up at the bottom of the page does not move above the rest position";
}

TEST_F(PageScrollTest, ScrollToKeepsWithinTheSoftLimitAndBlocksDraggingWhileItRuns) {
    scroll->ScrollTo(-5000);
    EXPECT_FALSE(scroll->DragEnabled);
    DragBy(-200);
    Release();
    Settle(0.5f);
    EXPECT_NEAR(Y(), -1000, 0.5) << "clamped to the soft limit; the drag during the move was ignored";
    EXPECT_TRUE(scroll->DragEnabled);
    EXPECT_NEAR(PageScroll::LastValidPosition(), -1000, 0.5);
    EXPECT_FALSE(scroll->IsDragging());
}

TEST_F(PageScrollTest, TheNextScrollerOpensWhereTheLastWasLeftUntilCleared) {
    DragBy(-500);
    Release();
    GameObject* root = content->parent()->parent();
    Destroy(content->parent());
    Frame();
    GameObject* page = Panel("Page", root, {0, 0}, {1080, 1920});
    content = Node("Content", page, {0, 0}, {1080, 6000});
    scroll = page->AddComponent<PageScroll>();
    BindContent();
    Frame();
    EXPECT_NEAR(Y(), -500, 1);
    PageScroll::Clear();
    EXPECT_FLOAT_EQ(PageScroll::LastValidPosition(), 0);
}

}  // namespace
