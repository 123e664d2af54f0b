// The date picker's wheel on its real template: a drag turns it by a step each time the strip
// passes half a step, an upward flick keeps it turning, the strip springs back when the movement
// is spent, ticks wrap around the list, and the arrow keys turn the wheel last touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/ScrollingSelector.h"
#include "tests/account/PopupFullRegFixture.h"

namespace FullRegTest {
namespace {

using Obrin::QELWorld::ScrollingSelector;

class ScrollingSelectorTest : public FullRegFixture {
protected:
    void SetUp() override {
        FullRegFixture::SetUp();
        picker = Build("PopupDateSelection");
        ASSERT_NE(picker, nullptr);
        day = Wheel("DayWheel");
        month = Wheel("MonthWheel");
        ASSERT_NE(day, nullptr);
        ASSERT_NE(month, nullptr);
        Fill(day, 10);
        Fill(month, 12);
        day->ValueChanged().AddListener([this](int pValue) { changes.push_back(pValue); });
    }

    ScrollingSelector* Wheel(const std::string& pName) const {
        Engine::GameObject* node = picker->Find("Panel/Wheels/" + pName);
        return node ? node->GetComponent<ScrollingSelector>() : nullptr;
    }
    // Values 1 … pCount shown as "v1" …, starting at pStart.
    static void Fill(ScrollingSelector* pWheel, int pCount, int pStart = 0) {
        std::vector<int> values;
        std::vector<std::string> texts;
        for (int v = 1; v <= pCount; ++v) {
            values.push_back(v);
            texts.push_back("v" + std::to_string(v));
        }
        pWheel->InitValues(values, pStart, texts);
    }
    // One drag event of pDelta canvas units (y up) in this frame, then the frame.
    void DragBy(float pDelta) {
        Engine::PointerEventData data;
        data.delta = {0, pDelta};
        day->OnDrag(data);
        Frame();
    }
    void BeginDrag() {
        Engine::PointerEventData data;
        day->OnBeginDrag(data);
    }
    void EndDrag() {
        Engine::PointerEventData data;
        day->OnEndDrag(data);
    }

    Engine::GameObject* picker = nullptr;
    ScrollingSelector* day = nullptr;
    ScrollingSelector* month = nullptr;
    std::vector<int> changes;
};

TEST_F(ScrollingSelectorTest, TheStripFollowsTheDragAndTurnsTheWheelPastHalfAStep) {
    struct Case {
        float pointer;  // the pointer's vertical movement (the strip moves 0.4 of it)
        int index;      // the centred index afterwards (10 values, from 0)
        float strip;    // where the strip sits while the finger rests
    };
    const Case CASES[] = {
        {50, 0, 20},     // 20 up: less than half a step
        {87.5f, 0, 35},  // exactly half a step does not turn it yet
        {100, 1, -30},   // 40 up: one value on, the strip a step back down
        {-100, 9, 30},   // 40 down: one value back, wrapping to the last
        {400, 2, 20},    // 160 up: two values on
        {-262.5f, 9, -35},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE("pointer " + std::to_string(c.pointer));
        Fill(day, 10);
        BeginDrag();
        DragBy(c.pointer);
        EXPECT_EQ(day->CurrentIndex(), c.index);
        EXPECT_FLOAT_EQ(day->StripY(), c.strip);
        EXPECT_FLOAT_EQ(day->StoredMovement(), 0);
        // The finger rests, then lets go: no flick, the strip springs back, the value stays.
        Frames(2);
        EndDrag();
        EXPECT_FALSE(day->IsDragging());
        EXPECT_FLOAT_EQ(day->StripY(), 0);
        EXPECT_EQ(day->CurrentIndex(), c.index);
    }
}

TEST_F(ScrollingSelectorTest, AnUpwardFlickKeepsTheWheelTurningUntilTheMovementIsSpent) {
    struct Case {
        float lastMove;  // the drag's one move, in the frame before the release
        int index;       // where the wheel stops (10 values, from 0)
    };
    const Case CASES[] = {
        {50, 0},   // not above the threshold: 20 up, no turn, no flick
        {60, 4},   // 24 during the drag + 240 from the flick: four steps
        {120, 8},  // 48 + 480
        {-80, 0},  // downwards is no flick: 32 down springs back
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE("last move " + std::to_string(c.lastMove));
        Fill(day, 10);
        BeginDrag();
        DragBy(c.lastMove);
        EndDrag();
        Frames(60);
        EXPECT_EQ(day->CurrentIndex(), c.index);
        EXPECT_FLOAT_EQ(day->StoredMovement(), 0);
        EXPECT_FLOAT_EQ(day->StripY(), 0) << "back at rest once the movement is spent";
    }
}

TEST_F(ScrollingSelectorTest, TicksWrapAroundAndTheSlotsShowTheNeighbours) {
    struct Case {
        int start;
        bool up;
        int index;
        std::vector<std::string> slots;
    };
    const Case CASES[] = {
        {0, false, 9, {"v8", "v9", "v10", "v1", "v2"}},
        {9, true, 0, {"v9", "v10", "v1", "v2", "v3"}},
        {4, true, 5, {"v4", "v5", "v6", "v7", "v8"}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE("from " + std::to_string(c.start) + (c.up ? " up" : " down"));
        Fill(day, 10, c.start);
        changes.clear();
        c.up ? day->TickUp() : day->TickDown();
        EXPECT_EQ(day->CurrentIndex(), c.index);
        EXPECT_EQ(day->SlotTexts(), c.slots);
        EXPECT_EQ(changes, std::vector<int>{c.index + 1});
        EXPECT_EQ(
            picker->Find("Panel/Wheels/DayWheel/Viewport/Strip/Slot2")->GetComponent<Engine::Text>()->text(),
            c.slots[2]);
    }
}

TEST_F(ScrollingSelectorTest, ADragOnTheWheelWithTheFingerBringsTheFollowingValuesUp) {
    // 540 x 960 pixels over the 1080 x 1920 canvas: a pixel is two units. Ten moves of 15 pixels
    // up are 300 units, 120 for the strip: two steps, the strip 20 below rest.
    Engine::Vec2 at = Engine::UiTree::ScreenCenter(day->gameObject());
    Pointer(Engine::PointerAction::Down, at);
    Frame();
    for (int i = 0; i < 10; ++i) {
        at.y -= 15;
        Pointer(Engine::PointerAction::Move, at);
        Frame();
    }
    EXPECT_TRUE(day->IsDragging());
    EXPECT_EQ(day->CurrentIndex(), 2);
    EXPECT_FLOAT_EQ(day->StripY(), -20);
    Frames(2);
    Pointer(Engine::PointerAction::Up, at);
    Frame();
    EXPECT_FALSE(day->IsDragging());
    EXPECT_EQ(day->CurrentIndex(), 2);
    EXPECT_FLOAT_EQ(day->StripY(), 0);
    EXPECT_EQ(changes, (std::vector<int>{2, 3}));
}

TEST_F(ScrollingSelectorTest, TheArrowKeysTurnTheWheelTouchedLast) {
    Tap(month->gameObject());
    Key(Engine::Key::Up);
    Key(Engine::Key::Up);
    EXPECT_EQ(month->CurrentIndex(), 2);
    EXPECT_EQ(day->CurrentIndex(), 0);
    Tap(day->gameObject());
    Key(Engine::Key::Down);
    EXPECT_EQ(day->CurrentIndex(), 9);
    EXPECT_EQ(month->CurrentIndex(), 2);
}

}  // namespace
}  // namespace FullRegTest
