/*
 * Feeds pointer and key events into EventSystem and checks which object of a small UI tree
 * answers, in what order and with what effect on buttons and selection. Pointer tests build panels
 * under the canvas root, queue presses, moves and releases, let ProcessEvents work them off and
 * compare gLog with the exact sequence expected; the others use local lists, counters or queries.
 * Pointer positions are window pixels with y down, while panels are placed in canvas units from
 * the centre with y up, two units to a pixel: a panel at x -300 lies under the pointer at 120.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InvertMask.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiTestSupport.h"

using namespace Engine;

namespace {

// Shared by all handlers, so one list shows the order of events across objects. SetUp empties it;
// a test that wants to compare a later gesture alone has to clear it in between.
std::vector<std::string> gLog;

// Writes every pointer event it receives as "<object>:<event>".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
public:
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnBeginDrag(PointerEventData&) override { Add("begin"); }
    void OnDrag(PointerEventData& pData) override {
        Add("drag");
        dragged = dragged + pData.delta;
    }
    void OnEndDrag(PointerEventData&) override { Add("end"); }
    void OnPointerEnter(PointerEventData&) override { if (hover) Add("enter"); }
    void OnPointerExit(PointerEventData&) override { if (hover) Add("exit"); }
    // Sum of the drag deltas in canvas units. It is not reset between drags, so it covers the
    // recorder's whole life.
    Vec2 dragged;
    // Enter and exit are logged on request only, because the other tests compare exact lists that
    // name no hover events.
    bool hover = false;

private:
    // The name is read when the event arrives, so a node renamed after its recorder was added is
    // logged under the new name.
    void Add(const std::string& pEvent) { gLog.push_back(gameObject()->name() + ":" + pEvent); }
};

// Handles clicks only.
class ClickOnly : public Component, public IPointerClickHandler {
public:
    // With no press or drag handler here, a tap leaves a single line, and a drag that starts on
    // the object can go to an ancestor.
    void OnPointerClick(PointerEventData&) override { gLog.push_back(gameObject()->name() + ":click"); }
};

class EventRoutingTest : public UiTest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        gLog.clear();
        root = Root();
    }
    // Panel supplies the Image that catches the hit, Recorder the handlers that answer it; tests
    // switch off one or the other to tell the two apart. With the defaults a target under the root
    // is 200 x 200 units around the centre, under the pointer at (270, 480).
    GameObject* Target(const std::string& pName, GameObject* pParent, Vec2 pPos = {}, Vec2 pSize = {200, 200}) {
        GameObject* node = Panel(pName, pParent, pPos, pSize);
        node->AddComponent<Recorder>();
        return node;
    }
    GameObject* root = nullptr;
};

// What a tap at the centre reaches for each arrangement of a back and a front object.
struct RoutingCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // A plain function pointer, so the table's lambdas cannot capture and work through the two
    // objects alone. It runs after both are built and before the tap.
    void (*arrange)(GameObject* pBack, GameObject* pFront);
    const char* receiver;  // "" when nothing reacts
};

// Each row runs on its own fixture with an empty log, so an arrangement may change its objects
// without restoring them.
class RoutingTableTest : public EventRoutingTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(RoutingTableTest, TapReachesTheTopmostTargetThatAcceptsInput) {
    // Both targets share place and size. Front is created second and so is the later sibling,
    // which puts it on top until the arrangement changes something.
    GameObject* back = Target("Back", root);
    GameObject* front = Target("Front", root);
    GetParam().arrange(back, front);
    Tap(Vec2{270, 480});
    // Stays empty for the row where nothing reacts; the comparison then demands that not even Back
    // logged a line.
    std::vector<std::string> expected;
    if (std::string(GetParam().receiver) != "")
        expected = {std::string(GetParam().receiver) + ":down", std::string(GetParam().receiver) + ":up",
                    std::string(GetParam().receiver) + ":click"};
    EXPECT_EQ(gLog, expected);
}

// Rows that expect Back show that Front no longer catches the hit. The row without a receiver
// shows the opposite: a hit that is caught but not answered must not fall through to the object
// behind. The lambda at the end turns each row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Arrangements, RoutingTableTest,
    ::testing::Values(
        RoutingCase{"FrontDrawnLastWins", [](GameObject*, GameObject*) {}, "Front"},
        RoutingCase{"SiblingOrderDecides", [](GameObject* pBack, GameObject*) { pBack->SetAsLastSibling(); }, "Back"},
        RoutingCase{"InactiveFrontIsSkipped", [](GameObject*, GameObject* pFront) { pFront->SetActive(false); }, "Back"},
        RoutingCase{"FrontNotARaycastTargetPasses",
                    [](GameObject*, GameObject* pFront) { pFront->GetComponent<Image>()->SetRaycastTarget(false); }, "Back"},
        RoutingCase{"DisabledGraphicPasses",
                    [](GameObject*, GameObject* pFront) { pFront->GetComponent<Image>()->SetEnabled(false); }, "Back"},
        RoutingCase{"GroupNotBlockingRaycastsPasses",
                    [](GameObject*, GameObject* pFront) { pFront->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
                    "Back"},
        RoutingCase{"NonInteractableGroupStillBlocks",
                    [](GameObject*, GameObject* pFront) {
                        // The front catches the hit; its handler is a disabled button, so nothing reacts.
                        pFront->GetComponent<Recorder>()->SetEnabled(false);
                        pFront->AddComponent<Button>();
                        // Only interactable is switched off and the raycast blocking is left
                        // alone. That is the difference from the row before, where the tap does
                        // fall through to Back.
                        pFront->AddComponent<CanvasGroup>()->SetInteractable(false);
                    },
                    ""},
        RoutingCase{"FrontOutsideThePointerPasses",
                    [](GameObject*, GameObject* pFront) { pFront->rect().anchoredPosition = {400, 0, 0}; }, "Back"},
        RoutingCase{"FrontClippedByItsMaskPasses",
                    [](GameObject*, GameObject* pFront) {
                        // The mask covers 250 to 350 units right of the centre. Front is shifted
                        // back by the same 300 inside it, so its own rectangle still lies under
                        // the pointer and only the clipping can make the tap miss.
                        GameObject* mask = GameObject::Create("Mask", pFront->parent());
                        mask->rect().anchoredPosition = {300, 0, 0};
                        mask->rect().sizeDelta = {100, 100};
                        mask->AddComponent<RectMask>();
                        pFront->SetParent(mask);
                        // Written after SetParent, since the position counts from the new parent.
                        pFront->rect().anchoredPosition = {-300, 0, 0};
                    },
                    "Back"},
        RoutingCase{"ScaledDownFrontMisses",
                    [](GameObject*, GameObject* pFront) {
                        pFront->rect().anchoredPosition = {150, 0, 0};
                        pFront->rect().localScale = {0.2f, 0.2f, 1};
                    },
                    "Back"},
        RoutingCase{"HandlerOnAParentReceives",
                    [](GameObject*, GameObject* pFront) {
                        // The first recorder is turned off and a second one answers in its place,
                        // so each event is still logged once. The label covers its parent and has
                        // an Image but no handler: the hit lands on the label and the event has to
                        // climb.
                        pFront->GetComponent<Recorder>()->SetEnabled(false);
                        GameObject* label = GameObject::Create("Label", pFront);
                        label->rect().Stretch();
                        label->AddComponent<Image>();
                        pFront->SetName("Parent");
                        pFront->AddComponent<Recorder>();
                    },
                    "Parent"}),
    [](const auto& pInfo) { return std::string(pInfo.param.name); });

// Back fills the canvas below the overlay, so a tap that the overlay lets through still has a
// receiver. The hole spans pixels 220 to 320 across and 430 to 530 down: (270, 480) is inside it,
// (270, 100) is not.
TEST_F(EventRoutingTest, InvertMaskCatchesOutsideTheHoleOnly) {
    GameObject* back = Target("Back", root, {0, 0}, {1080, 1920});
    (void)back;
    GameObject* mask = Node("Hole", root, {0, 0}, {200, 200});
    mask->AddComponent<RectMask>();
    // A child of the mask, yet far larger than it. An ordinary child would be cut off outside the
    // mask; InvertMask turns that around, so the overlay catches hits there and lets those in the
    // hole pass.
    GameObject* overlay = Node("Overlay", mask, {0, 0}, {1080, 1920});
    overlay->AddComponent<InvertMask>();
    overlay->AddComponent<Recorder>();
    Frame();  // the inverse mask takes effect when it wakes
    Tap(Vec2{270, 480});  // inside the hole
    Tap(Vec2{270, 100});  // outside
    EXPECT_EQ(gLog, (std::vector<std::string>{"Back:down", "Back:up", "Back:click", "Overlay:down", "Overlay:up",
                                              "Overlay:click"}));
}

// In pixels A covers x 70 to 170 and B 370 to 470. The release is reported to A, which took the
// press; B hears nothing, and neither gets a click.
TEST_F(EventRoutingTest, ReleaseOverAnotherObjectIsNoClick) {
    Target("A", root, {-300, 0});
    Target("B", root, {300, 0});
    EventSystem::Instance().SetDragThreshold(100000);  // no drag, only the press and release
    Pointer(PointerAction::Down, {120, 480});
    Pointer(PointerAction::Up, {420, 480});
    EventSystem::Instance().ProcessEvents();
    EXPECT_EQ(gLog, (std::vector<std::string>{"A:down", "A:up"}));
}

// The drag begins only once the pointer has moved past the threshold, and the move that crosses it
// is reported as a drag step too. A handles both drag and click and the release is still over it,
// so the click is kept; the end of the drag comes last.
TEST_F(EventRoutingTest, DragSequenceReportsBeginDragEndAndTheDistance) {
    GameObject* a = Target("A", root, {0, 0}, {400, 400});
    Pointer(PointerAction::Down, {270, 480});
    Pointer(PointerAction::Move, {272, 480});  // under the threshold: no drag yet
    EventSystem::Instance().ProcessEvents();
    Pointer(PointerAction::Move, {290, 470});
    EventSystem::Instance().ProcessEvents();
    Pointer(PointerAction::Move, {300, 460});
    Pointer(PointerAction::Up, {300, 460});
    EventSystem::Instance().ProcessEvents();
    EXPECT_EQ(gLog, (std::vector<std::string>{"A:down", "A:begin", "A:drag", "A:drag", "A:up", "A:click", "A:end"}));
    Vec2 moved = a->GetComponent<Recorder>()->dragged;  // canvas units, y up
    // The small first move is not counted: x runs from 272, so (300 - 272) * 2 = 56. For y it is
    // (480 - 460) * 2 = 40, positive because the pointer moved up.
    EXPECT_NEAR(moved.x, 56, 1e-3);
    EXPECT_NEAR(moved.y, 40, 1e-3);
}

TEST_F(EventRoutingTest, DragTakenByAParentCancelsTheChildsClick) {
    GameObject* list = Target("List", root, {0, 0}, {600, 600});
    // The list cannot be hit itself, and its recorder is switched off below. The drag can reach
    // DragOnly only by climbing from the item.
    list->GetComponent<Image>()->SetRaycastTarget(false);
    GameObject* item = Panel("Item", list, {0, 0}, {200, 200});
    item->AddComponent<ClickOnly>();
    list->GetComponent<Recorder>()->SetEnabled(false);
    // The list only drags.
    struct DragOnly : Component, IDragHandler, IBeginDragHandler, IEndDragHandler {
        void OnBeginDrag(PointerEventData&) override { gLog.push_back("List:begin"); }
        void OnDrag(PointerEventData&) override { gLog.push_back("List:drag"); }
        void OnEndDrag(PointerEventData&) override { gLog.push_back("List:end"); }
    };
    list->AddComponent<DragOnly>();
    // All three events wait for one ProcessEvents call, which still has to report begin, step and
    // end in order. The release is over the item (pixels 430 to 530 down), so only the drag can
    // have cancelled its click.
    Pointer(PointerAction::Down, {270, 480});
    Pointer(PointerAction::Move, {270, 440});
    Pointer(PointerAction::Up, {270, 440});
    EventSystem::Instance().ProcessEvents();
    EXPECT_EQ(gLog, (std::vector<std::string>{"List:begin", "List:drag", "List:end"}));
    // The second half shows that the cancelled click concerned that one press: a plain tap on the
    // same item clicks again.
    gLog.clear();
    Tap(item);
    EXPECT_EQ(gLog, (std::vector<std::string>{"Item:click"}));
}

TEST_F(EventRoutingTest, HoverEntersAndExits) {
    GameObject* a = Target("A", root, {-300, 0});
    a->GetComponent<Recorder>()->hover = true;
    Pointer(PointerAction::Move, {120, 480});
    EventSystem::Instance().ProcessEvents();
    // Pixel 500 is canvas x 1000, well right of A's edge at 340, so this move leaves A without any
    // press being involved.
    Pointer(PointerAction::Move, {500, 480});
    EventSystem::Instance().ProcessEvents();
    EXPECT_EQ(gLog, (std::vector<std::string>{"A:enter", "A:exit"}));
}

TEST_F(EventRoutingTest, ButtonsClickOnlyWhileInteractableAndShowTheirState) {
    GameObject* node = Panel("Button", root);
    auto* button = node->AddComponent<Button>();
    int clicks = 0;
    button->onClick().AddListener([&] { ++clicks; });
    Tap(node);
    EXPECT_EQ(clicks, 1);
    // Press and release are processed apart here, so that the pressed state and its look can be
    // checked between them.
    Pointer(PointerAction::Down, CentreOf(node));
    EventSystem::Instance().ProcessEvents();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_LT(node->GetComponent<Image>()->tint().r, 1.0f);  // the pressed look
    Pointer(PointerAction::Up, CentreOf(node));
    EventSystem::Instance().ProcessEvents();
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(button->IsPressed());
    button->SetInteractable(false);
    Tap(node);
    EXPECT_EQ(clicks, 2);
    EXPECT_FLOAT_EQ(node->GetComponent<Image>()->tint().a, 0.5f);  // the disabled look
    button->SetInteractable(true);
    auto* group = node->AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    Tap(node);
    EXPECT_EQ(clicks, 2);
    // Nothing covers the button, yet it counts as unreachable while its group refuses input.
    EXPECT_FALSE(EventSystem::Instance().IsReachable(node));
    // The groups' switches are followed as they change, on the button's object and above it.
    group->SetInteractable(true);
    EXPECT_TRUE(button->IsInteractable());
    Tap(node);
    EXPECT_EQ(clicks, 3);
    // The button's own switch and its own group are both on by now, so what changes here comes
    // from the root's group alone.
    root->AddComponent<CanvasGroup>()->SetInteractable(false);
    EXPECT_FALSE(button->IsInteractable());
    root->GetComponent<CanvasGroup>()->SetInteractable(true);
    EXPECT_TRUE(button->IsInteractable());
}

TEST_F(EventRoutingTest, ReachableMeansNothingCoversTheCentre) {
    GameObject* button = Panel("Button", root);
    button->AddComponent<Button>();
    // A child drawn over the button must not count as cover, as it belongs to the button's own
    // subtree.
    GameObject* label = Node("Label", button);
    label->AddComponent<Text>();
    EXPECT_TRUE(EventSystem::Instance().IsReachable(button));
    GameObject* blackout = Panel("Blackout", root, {0, 0}, {1080, 1920});
    EXPECT_FALSE(EventSystem::Instance().IsReachable(button));
    // The blackout was given no handler. Reachable asks what lies on top at the centre, not
    // whether it would react to a tap.
    EXPECT_TRUE(EventSystem::Instance().IsReachable(blackout));
    blackout->SetActive(false);
    EXPECT_TRUE(EventSystem::Instance().IsReachable(button));
    button->SetActive(false);
    EXPECT_FALSE(EventSystem::Instance().IsReachable(button));
}

// The second listener is newer and is asked first. It keeps Escape, so the first never sees that
// key; Enter is refused and passed on. Once the first is removed, Tab is seen by the second alone,
// although it refuses it.
TEST_F(EventRoutingTest, KeysGoToTheNewestListenerThatTakesThem) {
    std::vector<std::string> seen;
    int first = EventSystem::Instance().AddKeyListener([&](const KeyEvent& e) {
        seen.push_back(std::string("first:") + KeyName(e.key));
        return true;
    });
    EventSystem::Instance().AddKeyListener([&](const KeyEvent& e) {
        seen.push_back(std::string("second:") + KeyName(e.key));
        return e.key == Key::Escape;  // takes Escape, leaves the rest
    });
    Key(Key::Escape);
    Key(Key::Enter);
    EventSystem::Instance().RemoveKeyListener(first);
    Key(Key::Tab);
    EXPECT_EQ(seen, (std::vector<std::string>{"second:Escape", "second:Enter", "first:Enter", "second:Tab"}));
}

TEST_F(EventRoutingTest, PressingASelectableSelectsItAndPressingElsewhereDeselects) {
    GameObject* a = Panel("A", root, {-300, 0});
    a->AddComponent<Button>();
    GameObject* plain = Panel("Plain", root, {300, 0});
    Tap(a);
    EXPECT_EQ(EventSystem::Instance().currentSelected(), a);
    Tap(plain);
    EXPECT_EQ(EventSystem::Instance().currentSelected(), nullptr);
    Tap(a);
    a->SetActive(false);
    // Runs with nothing queued: the pass itself must drop a selection whose object has been
    // hidden.
    EventSystem::Instance().ProcessEvents();
    EXPECT_EQ(EventSystem::Instance().currentSelected(), nullptr);
}

// Parsing ignores case and accepts Return for Enter; an unknown name gives an empty optional
// instead of some default key. KeyName returns a C string, so it is compared by content.
TEST(KeyNames, ParseAndName) {
    EXPECT_EQ(ParseKeyName("escape"), Key::Escape);
    EXPECT_EQ(ParseKeyName("Return"), Key::Enter);
    EXPECT_EQ(ParseKeyName("TAB"), Key::Tab);
    EXPECT_EQ(ParseKeyName("F13"), std::nullopt);
    EXPECT_STREQ(KeyName(Key::Backspace), "Backspace");
}

}  // namespace
