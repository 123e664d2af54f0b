/*
 * Builds small trees of layout groups, runs the layout and compares the resulting rectangles with
 * sums worked out by hand. MakeGroup creates the group that Placed later measures, so it has to
 * come first in tests that use Placed. Settings and sizes are plain writes that show in the
 * rectangles only after a layout pass: ForceRebuildLayoutImmediate for one tree, or RebuildAll,
 * the pass a frame runs. Unless a test switches it off, a group controls the sizes of its children
 * and expands them to fill the room.
 */
#include <gtest/gtest.h>

#include "engine/core/RectLayout.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "tests/ui/UiTestSupport.h"

using namespace Engine;

namespace {

class LayoutTest : public UiTest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        root = Root();
    }
    // A group of pSize at the canvas centre with three children of the given sizes.
    template <class Group>
    Group* MakeGroup(Vec2 pSize, std::initializer_list<Vec2> pChildren) {
        // Kept in the fixture for Placed. The children are named by index, and their given sizes
        // matter only where the group does not control sizes.
        group = Node("Group", root, {0, 0}, pSize);
        auto* layout = group->AddComponent<Group>();
        int i = 0;
        for (Vec2 size : pChildren) Node("Child" + std::to_string(i++), group, {0, 0}, size);
        return layout;
    }
    // A child's rectangle relative to the group's top-left corner (x right, y down).
    Rect Placed(int pIndex) const {
        // Canvas rectangles have y up and start at the bottom edge, so the distance from the top
        // is the difference of the two upper edges. A group 1000 high in the middle of the canvas
        // ends at 1460; a child whose upper edge is at 1440 gets y 20.
        Rect g = RectLayout::CanvasRect(group);
        Rect c = RectLayout::CanvasRect(group->Child(pIndex));
        return {c.x - g.x, (g.y + g.h) - (c.y + c.h), c.w, c.h};
    }
    static LayoutElement* Element(GameObject* pObject) { return pObject->AddComponent<LayoutElement>(); }

    GameObject* root = nullptr;
    // Set by MakeGroup and null until then.
    GameObject* group = nullptr;
};

TEST_F(LayoutTest, VerticalGroupWithoutSizeControlStacksWithPaddingSpacingAndAlignment) {
    auto* layout = MakeGroup<VerticalLayoutGroup>({400, 1000}, {{100, 50}, {200, 80}, {300, 40}});
    // With control and expansion off, the children keep their own sizes and the group only places
    // them.
    layout->childControlWidth = layout->childControlHeight = false;
    layout->childForceExpandWidth = layout->childForceExpandHeight = false;
    layout->paddingLeft = 10;
    layout->paddingTop = 20;
    layout->spacing = 5;
    layout->childAlignment = LayoutGroup::Alignment::UpperCenter;
    LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    // Horizontal centring happens inside the padded width (400 - 10 = 390).
    EXPECT_EQ(Placed(0), (Rect{10 + (390 - 100) / 2.0f, 20, 100, 50}));
    // Down the column: 20 padding + 50 + 5 spacing = 75, and then 75 + 80 + 5 = 160 for the third
    // child.
    EXPECT_EQ(Placed(1), (Rect{10 + (390 - 200) / 2.0f, 75, 200, 80}));
    EXPECT_EQ(Placed(2), (Rect{10 + (390 - 300) / 2.0f, 160, 300, 40}));
    // Axis 1 is the height. The last 10 are the two gaps of 5 between three children; the result
    // is what the content needs, 200, not the group's actual 1000.
    EXPECT_FLOAT_EQ(LayoutRebuilder::PreferredSize(group, 1), 20 + 50 + 80 + 40 + 10);
}

TEST_F(LayoutTest, ControlledAndExpandedChildrenShareTheRoom) {
    auto* layout = MakeGroup<HorizontalLayoutGroup>({1000, 200}, {{0, 0}, {0, 0}, {0, 0}});
    layout->spacing = 50;
    // The third child gets no element, so its preferred width is 0 and its whole width comes from
    // its share of the extra room.
    Element(group->Child(0))->preferredWidth = 100;
    Element(group->Child(1))->preferredWidth = 300;
    LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    // 1000 - 100 (spacing) - 400 (preferred) = 500 extra, shared by all three (force expand).
    EXPECT_FLOAT_EQ(Placed(0).w, 100 + 500 / 3.0f);
    EXPECT_FLOAT_EQ(Placed(1).w, 300 + 500 / 3.0f);
    EXPECT_FLOAT_EQ(Placed(2).w, 500 / 3.0f);
    // The widths add up to 900 and the two gaps to 100, so the last child must end exactly at the
    // group's right edge.
    EXPECT_FLOAT_EQ(Placed(2).x + Placed(2).w, 1000);
    EXPECT_FLOAT_EQ(Placed(1).h, 200);  // across: expanded to the full height
}

TEST_F(LayoutTest, FlexibleOnlyChildrenTakeTheExtraRoomAndMinimumSizesHoldWhenShort) {
    auto* layout = MakeGroup<VerticalLayoutGroup>({300, 600}, {{0, 0}, {0, 0}});
    // Without forced expansion, only a child with a flexible size may take more than it prefers.
    layout->childForceExpandHeight = false;
    layout->childForceExpandWidth = false;
    auto* fixed = Element(group->Child(0));
    fixed->preferredHeight = 100;
    fixed->preferredWidth = 120;
    auto* flexible = Element(group->Child(1));
    flexible->preferredHeight = 100;
    flexible->flexibleHeight = 1;
    flexible->flexibleWidth = 1;
    LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    EXPECT_FLOAT_EQ(Placed(0).h, 100);
    // The preferred heights use 200 of 600; the remaining 400 go to the only flexible child: 100 +
    // 400 = 500.
    EXPECT_FLOAT_EQ(Placed(1).h, 500);
    EXPECT_FLOAT_EQ(Placed(0).w, 120);  // preferred width, not stretched
    EXPECT_FLOAT_EQ(Placed(1).w, 300);  // flexible: the whole width

    // Too little room: sizes go from preferred towards the minimum.
    fixed->minHeight = 50;
    flexible->minHeight = 50;
    group->rect().sizeDelta = {300, 150};
    LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    // The minimum heights add up to 100 and the preferred ones to 200. The room of 150 lies
    // halfway, so each child gets 50 + 0.5 * (100 - 50) = 75. The flexible height has no effect,
    // as nothing is left over.
    EXPECT_FLOAT_EQ(Placed(0).h, 75);
    EXPECT_FLOAT_EQ(Placed(1).h, 75);
}

TEST_F(LayoutTest, InactiveAndIgnoredChildrenTakeNoPlaceAndReverseFlipsTheOrder) {
    auto* layout = MakeGroup<VerticalLayoutGroup>({200, 600}, {{0, 0}, {0, 0}, {0, 0}});
    layout->childForceExpandHeight = false;
    for (int i = 0; i < 3; ++i) Element(group->Child(i))->preferredHeight = 100;
    group->Child(1)->SetActive(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    // The hidden child leaves no gap: the third follows the first directly, at 100 instead of 200.
    EXPECT_FLOAT_EQ(Placed(2).y, 100);
    group->Child(1)->SetActive(true);
    // Child 1 is active again but ignored, so two children are still placed. Reversed, the last
    // one comes first, at 0, and the first one follows at 100.
    group->Child(1)->GetComponent<LayoutElement>()->ignoreLayout = true;
    layout->reverseArrangement = true;
    LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    EXPECT_FLOAT_EQ(Placed(2).y, 0);
    EXPECT_FLOAT_EQ(Placed(0).y, 100);
}

TEST_F(LayoutTest, NestedGroupsAndAContentSizeFitterGrowWithTheirContent) {
    // A vertical list that fits its height to two rows, each a horizontal group of two cells.
    GameObject* list = Node("List", root, {0, 0}, {500, 10});
    auto* vertical = list->AddComponent<VerticalLayoutGroup>();
    vertical->spacing = 10;
    // The starting height of 10 is of no account, because the fitter replaces it with the
    // preferred height.
    vertical->paddingTop = vertical->paddingBottom = 5;
    vertical->childForceExpandHeight = false;
    auto* fitter = list->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::Fit::PreferredSize;
    for (int row = 0; row < 2; ++row) {
        GameObject* r = Node("Row" + std::to_string(row), list);
        auto* horizontal = r->AddComponent<HorizontalLayoutGroup>();
        horizontal->childForceExpandHeight = false;
        for (int cell = 0; cell < 2; ++cell) {
            GameObject* c = Node("Cell" + std::to_string(cell), r);
            auto* e = c->AddComponent<LayoutElement>();
            // Cells are 60 and 70 high in the first row, 80 and 90 in the second. A row prefers
            // the height of its tallest cell, hence 70 and 90 in the sums below.
            e->preferredHeight = 60.0f + 20 * row + 10 * cell;
        }
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(list);
    EXPECT_FLOAT_EQ(RectLayout::Size(list).y, 5 + 70 + 10 + 90 + 5);
    EXPECT_FLOAT_EQ(RectLayout::Size(list->Child(1)).y, 90);
    // The cells have no preferred width, so they split the row's 500 evenly. The row gets that
    // width from the list before it can divide it.
    EXPECT_FLOAT_EQ(RectLayout::Size(list->Child(1)->Child(0)).x, 250);
    // The list's top stays where its pivot puts it: centred on the old position.
    Rect rect = RectLayout::CanvasRect(list);
    EXPECT_FLOAT_EQ(rect.y + rect.h / 2, 960);
    // The frame's layout pass rebuilds it too after a change.
    list->Child(0)->SetActive(false);
    LayoutRebuilder::RebuildAll();
    // The hidden row takes its spacing with it: one row and the padding are left, 100 in all.
    EXPECT_FLOAT_EQ(RectLayout::Size(list).y, 5 + 90 + 5);
}

TEST_F(LayoutTest, TheFramesLayoutPassFollowsDirectChangesAndNewGroups) {
    auto* layout = MakeGroup<VerticalLayoutGroup>({400, 1000}, {{100, 50}, {200, 80}});
    layout->childControlWidth = layout->childControlHeight = false;
    layout->childForceExpandWidth = layout->childForceExpandHeight = false;
    LayoutRebuilder::RebuildAll();
    // No spacing yet, so the second child starts right below the first one's 50.
    EXPECT_FLOAT_EQ(Placed(1).y, 50);
    // Settings and sizes written directly, and area changes, between passes.
    layout->spacing = 10;
    // No rebuild is asked for after these writes; RebuildAll has to notice them itself: 70 + 10 =
    // 80.
    group->Child(0)->rect().sizeDelta = {100, 70};
    group->Child(0)->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    LayoutRebuilder::RebuildAll();
    EXPECT_FLOAT_EQ(Placed(1).y, 80);
    // A group added under a child, and a child shown in between.
    GameObject* inner = group->Child(1);
    auto* row = inner->AddComponent<HorizontalLayoutGroup>();
    row->childControlWidth = row->childForceExpandWidth = false;
    Node("A", inner, {0, 0}, {30, 30});
    Node("B", inner, {0, 0}, {40, 30});
    GameObject* hidden = Node("Hidden", group, {0, 0}, {100, 20});
    // Moves the hidden node between the two children, so inner becomes child 2 from here on. The
    // pointer stays good while the index changes, and Placed goes by index.
    hidden->SetSiblingIndex(1);
    hidden->SetActive(false);
    LayoutRebuilder::RebuildAll();
    EXPECT_FLOAT_EQ(RectLayout::CanvasRect(inner->Child(1)).x - RectLayout::CanvasRect(inner).x, 30);
    EXPECT_FLOAT_EQ(Placed(2).y, 80);
    hidden->SetActive(true);
    LayoutRebuilder::RebuildAll();
    EXPECT_FLOAT_EQ(Placed(1).y, 80);
    // Once shown, the node takes the place at 80; its height of 20 and the spacing of 10 push
    // inner to 110.
    EXPECT_FLOAT_EQ(Placed(2).y, 110);
}

TEST_F(LayoutTest, LayoutKeepsStretchedChildrenInPlaceWhenItOnlyMovesThem) {
    auto* layout = MakeGroup<VerticalLayoutGroup>({400, 400}, {{0, 0}});
    layout->childControlWidth = layout->childControlHeight = false;
    layout->childForceExpandWidth = layout->childForceExpandHeight = false;
    GameObject* child = group->Child(0);
    child->rect().Stretch();
    // For a stretched child sizeDelta is added to the parent's size, so 400 - 100 = 300 and 400 -
    // 200 = 200. The layout may move the child but must keep this real size, not take the negative
    // numbers for a width and height.
    child->rect().sizeDelta = {-100, -200};  // 300 x 200 inside the group
    LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    EXPECT_EQ(Placed(0), (Rect{0, 0, 300, 200}));
}

}  // namespace
