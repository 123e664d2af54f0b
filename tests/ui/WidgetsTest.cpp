/*
 * Drives toggles, a slider, a drop-down and a scroll view with simulated taps and drags, then
 * checks their values, their notifications and the nodes they move. Positions given to nodes are
 * canvas units from the parent's centre, while pointer positions are target pixels from the top
 * left, with two units to a pixel. Injected pointer events wait until ProcessEvents runs; Tap does
 * that itself, but tests that call Pointer must do it before they check anything. Nodes are made
 * under a root that the fixture creates anew for each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/RectLayout.h"
#include "engine/core/Props.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tests/ui/UiTestSupport.h"

using namespace Engine;

namespace {

class WidgetsTest : public UiTest::UiFixture {
protected:
    void SetUp() override {
        // The base set-up resets the world, so the root must be made after it or it would be lost.
        UiFixture::SetUp();
        root = Root();
    }
    GameObject* root = nullptr;
};

TEST_F(WidgetsTest, TogglesFlipOnClickShowTheirMarkAndAreExclusiveInAGroup) {
    auto* group = Node("Group", root)->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<Image*> marks;
    for (int i = 0; i < 3; ++i) {
        // The toggles stand 300 units apart and are 100 wide, so each tap can reach only one of
        // them.
        GameObject* node = Panel("Toggle" + std::to_string(i), root, {-300.0f + 300 * i, 0});
        GameObject* mark = Node("Mark", node);
        marks.push_back(mark->AddComponent<Image>());
        auto* toggle = node->AddComponent<Toggle>();
        toggles.push_back(toggle);
    }
    std::vector<bool> changes;
    toggles[0]->onValueChanged().AddListener([&](bool on) { changes.push_back(on); });

    // Alone, a toggle flips both ways.
    Tap(toggles[0]->gameObject());
    Tap(toggles[0]->gameObject());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    // The mark follows the value once the toggle knows it (a template binds "graphic").
    for (int i = 0; i < 3; ++i) {
        auto* t = toggles[i];
        t->SetGroup(group);
        // Starts the group with only the middle toggle on, without calling the listeners, so the
        // tap below has a toggle to switch off.
        t->SetIsOnWithoutNotify(i == 1);
    }
    Tap(toggles[2]->gameObject());
    EXPECT_TRUE(toggles[2]->isOn());
    EXPECT_FALSE(toggles[1]->isOn());
    EXPECT_EQ(group->ActiveToggle(), toggles[2]);
    Tap(toggles[2]->gameObject());  // the one that is on stays on
    EXPECT_TRUE(toggles[2]->isOn());
    // Only with this set may a tap turn off the last toggle that is on and leave the group with
    // none.
    group->SetAllowSwitchOff(true);
    Tap(toggles[2]->gameObject());
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(WidgetsTest, SliderFollowsThePointerAndMovesItsFillAndHandle) {
    GameObject* node = Panel("Slider", root, {0, 0}, {800, 60});  // its background catches the press
    GameObject* area = Node("Fill Area", node);
    area->rect().Stretch();
    GameObject* fill = Panel("Fill", area);
    fill->rect().Stretch();
    GameObject* handle = Panel("Handle", area, {0, 0}, {60, 60});
    // The component is built by hand: configured first, then its fields bound to nodes, and only
    // then attached, so that it has its settings and nodes when it joins the tree.
    auto slider = std::make_unique<Slider>();
    std::string error;
    ASSERT_TRUE(slider->Configure(*Props::Parse(R"({"minValue": 0, "maxValue": 10, "wholeNumbers": true})"), &error));
    // Pairs each field name with a path; the function looks the path up starting from the slider's
    // node.
    FieldBinder binder({{"fillRect", "Fill Area/Fill"}, {"handleRect", "Fill Area/Handle"}},
                       [node](const std::string& p) { return node->Find(p); }, "Slider");
    slider->DeclareFields(binder);
    // The node takes ownership and the unique_ptr is empty from here on, so the test goes on with
    // the plain pointer.
    auto* s = static_cast<Slider*>(node->AttachComponent(std::move(slider)));
    std::vector<float> values;
    s->onValueChanged().AddListener([&](float v) { values.push_back(v); });

    // The slider spans pixels 70..470 at y 480. A press at a quarter jumps there.
    Pointer(PointerAction::Down, {170, 480});
    EventSystem::Instance().ProcessEvents();
    EXPECT_FLOAT_EQ(s->value(), 3);  // 2.5 rounded away from zero
    // The anchors follow the rounded value, 3 / 10 = 0.3, and not the pointer's place at 0.25.
    EXPECT_FLOAT_EQ(fill->rect().anchorMax.x, 0.3f);
    EXPECT_FLOAT_EQ(handle->rect().anchorMin.x, 0.3f);
    // Dragging past the end clamps.
    Pointer(PointerAction::Move, {300, 480});
    EventSystem::Instance().ProcessEvents();
    Pointer(PointerAction::Move, {900, 480});
    Pointer(PointerAction::Up, {900, 480});
    EventSystem::Instance().ProcessEvents();
    EXPECT_FLOAT_EQ(s->value(), 10);
    // One entry for each change of value; the release at the same place as the last move adds
    // none.
    EXPECT_EQ(values, (std::vector<float>{3, 6, 10}));
    // The value is clamped to the minimum here too, but the listeners are not told.
    s->SetValueWithoutNotify(-5);
    EXPECT_FLOAT_EQ(s->value(), 0);
    EXPECT_EQ(values.size(), 3u);
}

TEST_F(WidgetsTest, DropdownOpensAListPicksAnOptionAndClosesOnTheBlocker) {
    GameObject* popup = Node("Popup", root, {0, 0}, {1080, 1920});
    popup->AddComponent<CanvasGroup>();
    GameObject* node = Panel("Title", popup, {0, 300}, {600, 100});
    GameObject* caption = Node("Label", node);
    caption->rect().Stretch();
    caption->AddComponent<Text>();
    auto dropdown = std::make_unique<Dropdown>();
    std::string error;
    // "value" counts from 0, so 1 selects "Mrs", and the caption shows it before anything is
    // picked.
    ASSERT_TRUE(dropdown->Configure(*Props::Parse(R"({"options": ["Mr", "Mrs", "Ms", "Dr"], "value": 1})"), &error));
    FieldBinder binder({{"captionText", "Label"}}, [node](const std::string& p) { return node->Find(p); }, "Title");
    dropdown->DeclareFields(binder);
    auto* d = static_cast<Dropdown*>(node->AttachComponent(std::move(dropdown)));
    std::vector<int> picked;
    d->onValueChanged().AddListener([&](int v) { picked.push_back(v); });
    EXPECT_EQ(caption->GetComponent<Text>()->text(), "Mrs");

    Tap(node);
    ASSERT_TRUE(d->IsExpanded());
    // The open list is a direct child of the popup and not of the drop-down's own node.
    GameObject* list = popup->Find("Dropdown List");
    ASSERT_NE(list, nullptr);
    // Items are numbered from 0 like the value, so "Item 3" is the fourth option.
    GameObject* item = list->Find("List/Content/Item 3");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Find("Label")->GetComponent<Text>()->text(), "Dr");
    // The list opens below the drop-down.
    EXPECT_LT(RectLayout::CanvasRect(list->Find("List")).y, RectLayout::CanvasRect(node).y);
    Tap(item);
    Frame();  // the list goes at the end of the frame
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(popup->Find("Dropdown List"), nullptr);
    EXPECT_EQ(d->value(), 3);
    EXPECT_EQ(caption->GetComponent<Text>()->text(), "Dr");
    EXPECT_EQ(picked, (std::vector<int>{3}));

    // A tap beside the list closes it without a choice.
    Tap(node);
    ASSERT_TRUE(d->IsExpanded());
    // This pixel lies near the top left corner, well outside the drop-down, which spans x 120 to
    // 420.
    Tap(Vec2{20, 20});
    Frame();
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(picked.size(), 1u);
}

TEST_F(WidgetsTest, ScrollRectDragsItsContentAndStopsAtTheEdges) {
    GameObject* view = Panel("View", root, {0, 0}, {600, 400});
    view->AddComponent<RectMask>();
    GameObject* content = Node("Content", view);
    // The content hangs from the view's top edge at the view's full width, so its y position says
    // how many units it has been scrolled: 0 at the top, 1000 - 400 = 600 at the bottom.
    content->rect().anchorMin = {0, 1};
    content->rect().anchorMax = {1, 1};
    content->rect().pivot = {0.5f, 1};
    content->rect().sizeDelta = {0, 1000};
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1);  // showing the top

    // Drag up by 100 pixels (200 canvas units): the content follows.
    Pointer(PointerAction::Down, {270, 500});
    Pointer(PointerAction::Move, {270, 450});
    Pointer(PointerAction::Move, {270, 400});
    EventSystem::Instance().ProcessEvents();
    // The whole way from the press counts, with nothing lost at the start of the drag: 500 - 400 =
    // 100 pixels, or 200 units.
    EXPECT_FLOAT_EQ(content->rect().anchoredPosition.y, 200);
    // Far beyond the bottom: held where the content's bottom meets the viewport's.
    Pointer(PointerAction::Move, {270, -800});
    Pointer(PointerAction::Up, {270, -800});
    EventSystem::Instance().ProcessEvents();
    EXPECT_FLOAT_EQ(content->rect().anchoredPosition.y, 600);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0);
    // The normalised y runs from 1 at the top to 0 at the bottom, so 0.5 is half of the 600 units.
    scroll->SetNormalizedPosition({0, 0.5f});
    EXPECT_FLOAT_EQ(content->rect().anchoredPosition.y, 300);
}

}  // namespace
