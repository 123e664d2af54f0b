/*
 * Checks who receives a wheel turn and what it does to the pointer, to a running drag and to a
 * scroll view. Each test starts from the same small tree, in which the map and its inner list both
 * log the turns they get. Wheel injects a turn and processes it at once, so the logs can be read
 * straight after the call. The turn goes to the topmost object hit and then up through its parents
 * to the first enabled handler, which alone hears it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScrollRect.h"
#include "tests/ui/UiTestSupport.h"

using namespace Engine;

namespace {

// A scroll handler that keeps what each wheel turn told it.
class WheelLog : public Component, public IScrollHandler, public IDragHandler {
public:
    // Keeps the steps and the object hit side by side, so that entry i of both lists belongs to
    // the same turn.
    void OnScroll(PointerEventData& pData) override {
        steps.push_back(pData.scrollDelta);
        hits.push_back(pData.hit.Get());
    }
    // Counting drags shows whether a wheel turn in the middle of a drag adds or loses any.
    void OnDrag(PointerEventData&) override { ++drags; }
    std::vector<Vec2> steps;
    std::vector<GameObject*> hits;
    int drags = 0;
};

class HoverLog : public Component, public IPointerEnterHandler {
public:
    void OnPointerEnter(PointerEventData&) override { ++enters; }
    int enters = 0;
};

class ScrollEventTest : public UiTest::UiFixture {
public:
    // A map that scrolls, holding an item and an inner list that scrolls on its own, and a
    // badge drawn over the item.
    void SetUp() override {
        // The base set-up resets the world, so it has to run before any node is made.
        UiFixture::SetUp();
        GameObject* root = Root();
        map = Panel("Map", root, {0, 0}, {600, 800});
        mapWheel = map->AddComponent<WheelLog>();
        item = Panel("Item", map, {0, 200}, {200, 200});
        list = Panel("List", map, {0, -200}, {400, 200});
        listWheel = list->AddComponent<WheelLog>();
        row = Panel("Row", list, {0, 0}, {300, 100});
        // The badge has the same centre as the item, but it hangs from the root and comes after
        // the map, so it is drawn on top and is no child of the map: a turn that stops at it
        // cannot climb to the map's handler.
        badge = Panel("Badge", root, {0, 200}, {100, 100});
    }

    // Takes the place in target pixels and the steps; a negative y turns the wheel down.
    static void Wheel(Vec2 pAt, Vec2 pSteps) {
        EventSystem::Instance().InjectScroll(pAt, pSteps);
        EventSystem::Instance().ProcessEvents();
    }

    // Read by the cases of the table below.
    GameObject* map = nullptr;
    GameObject* item = nullptr;
    GameObject* list = nullptr;
    GameObject* row = nullptr;
    GameObject* badge = nullptr;
    WheelLog* mapWheel = nullptr;
    WheelLog* listWheel = nullptr;
};

TEST_F(ScrollEventTest, TheWheelReachesTheFirstHandlerUpFromTheTopmostHit) {
    struct Case {
        const char* name;
        std::function<void(ScrollEventTest&)> prepare;
        std::function<Vec2(ScrollEventTest&)> at;
        // Which handler receives the turn (nullptr: none), and the object it reports as hit.
        std::function<WheelLog*(ScrollEventTest&)> receiver;
        std::function<GameObject*(ScrollEventTest&)> hit;
    };
    auto none = [](ScrollEventTest&) {};
    auto nobody = [](ScrollEventTest&) -> WheelLog* { return nullptr; };
    auto nothing = [](ScrollEventTest&) -> GameObject* { return nullptr; };
    // Takes a pointer to the member, not the node itself, because the tree is rebuilt for each
    // case and the node must be looked up afterwards.
    auto centreOf = [](GameObject* ScrollEventTest::*pNode) {
        return [pNode](ScrollEventTest& t) { return CentreOf(t.*pNode); };
    };
    auto mapGets = [](ScrollEventTest& t) { return t.mapWheel; };
    auto listGets = [](ScrollEventTest& t) { return t.listWheel; };
    // 35 pixels are 70 canvas units: past the badge's half width of 50 but within the item's half
    // width of 100.
    auto belowBadge = [](ScrollEventTest& t) { return CentreOf(t.item) + Vec2{35, 0}; };  // beside the badge
    const std::vector<Case> cases = {
        {"an item of the map", none, belowBadge, mapGets, [](ScrollEventTest& t) { return t.item; }},
        {"the inner list keeps it from the map", none, centreOf(&ScrollEventTest::row), listGets,
         [](ScrollEventTest& t) { return t.row; }},
        {"a disabled inner handler passes it on", [](ScrollEventTest& t) { t.listWheel->SetEnabled(false); },
         centreOf(&ScrollEventTest::row), mapGets, [](ScrollEventTest& t) { return t.row; }},
        {"an inactive inner list is not hit", [](ScrollEventTest& t) { t.list->SetActive(false); },
         centreOf(&ScrollEventTest::row), mapGets, [](ScrollEventTest& t) { return t.map; }},
        {"a badge on top with no handler takes it", none, centreOf(&ScrollEventTest::badge), nobody, nothing},
        {"a badge that lets hits through", [](ScrollEventTest& t) { t.badge->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
         centreOf(&ScrollEventTest::badge), mapGets, [](ScrollEventTest& t) { return t.item; }},
        {"outside everything", none, [](ScrollEventTest&) { return Vec2{5, 5}; }, nobody, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh tree, since prepare may disable or hide parts of it. SetUp also
        // points the members at the new nodes, so the place, receiver and hit are evaluated only
        // after it.
        TearDown();
        SetUp();
        c.prepare(*this);
        Wheel(c.at(*this), {0.5f, -2});
        WheelLog* expected = c.receiver(*this);
        // Both logs are checked in each case, so a turn that is delivered twice fails too.
        for (WheelLog* log : {mapWheel, listWheel}) {
            if (log != expected) {
                EXPECT_TRUE(log->steps.empty()) << (log == mapWheel ? "the map" : "the list") << " heard it too";
                continue;
            }
            ASSERT_EQ(log->steps.size(), 1u);
            EXPECT_EQ(log->steps[0], (Vec2{0.5f, -2}));
            EXPECT_EQ(log->hits[0], c.hit(*this));
        }
    }
}

TEST_F(ScrollEventTest, AWheelTurnMovesThePointerThereAndLeavesADragRunning) {
    auto* hover = row->AddComponent<HoverLog>();
    Vec2 at = CentreOf(row);
    Wheel(at, {0, 0});  // no steps: nobody scrolls, but the pointer is over the row now
    EXPECT_EQ(EventSystem::Instance().pointerPosition(), at);
    EXPECT_EQ(hover->enters, 1);
    EXPECT_TRUE(listWheel->steps.empty());

    // A drag of the list goes on through a wheel turn.
    Pointer(PointerAction::Down, at);
    Pointer(PointerAction::Move, at + Vec2{0, 40});
    EventSystem::Instance().ProcessEvents();
    ASSERT_TRUE(EventSystem::Instance().dragging());
    // 40 pixels below the row's centre is outside the row (half height 25 pixels) but still inside
    // the list (50), so the list's handler gets the turn.
    Wheel(at + Vec2{0, 40}, {0, 1});
    EXPECT_EQ(listWheel->steps.size(), 1u);
    Pointer(PointerAction::Move, at + Vec2{0, 50});
    EventSystem::Instance().ProcessEvents();
    EXPECT_TRUE(EventSystem::Instance().dragging());
    // One drag call for each of the two moves; the wheel turn adds none.
    EXPECT_EQ(listWheel->drags, 2);
    EXPECT_EQ(hover->enters, 1);
}

TEST_F(ScrollEventTest, AScrollViewMovesItsContentByTheWheelWithinItsEdges) {
    GameObject* view = Panel("View", Root(), {0, 0}, {600, 400});
    GameObject* content = Node("Content", view);
    // The content is as wide as the view and hangs from its top edge. Its y position is 0 at the
    // top and grows as the content moves up, at most to 1000 - 400 = 600.
    content->rect().anchorMin = {0, 1};
    content->rect().anchorMax = {1, 1};
    content->rect().pivot = {0.5f, 1};
    content->rect().sizeDelta = {0, 1000};
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    Panel("Entry", content, {0, 300}, {500, 100});  // under the pointer: the wheel bubbles up from it

    // Wheel up at the top shows nothing more; each step down shows 40 units further.
    Wheel(CentreOf(view), {0, 1});
    EXPECT_EQ(content->rect().anchoredPosition.y, 0);
    // 3 steps of 40 units give 120. The entry has then moved away from the pointer, and the next
    // turn lands on the view's own image.
    Wheel(CentreOf(view), {0, -3});
    EXPECT_FLOAT_EQ(content->rect().anchoredPosition.y, 120);
    // 100 steps would ask for 4000 units more; the position stops at 600.
    Wheel(CentreOf(view), {0, -100});
    EXPECT_FLOAT_EQ(content->rect().anchoredPosition.y, 600);
}

}  // namespace
