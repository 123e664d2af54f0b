/*
 * Checks a line component from its points to its pixels: width, dashes, corners, gradients,
 * transforms, culling, redrawing and setup from template properties. Most tests make a red line
 * with a helper, change it, render and probe pixels on either side of an expected edge, or compare
 * command counts with a frame that holds only the background. Points are relative to the line's
 * object, so a probe position combines the object's place, scale and rotation with the point.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Props.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/UiComponents.h"
#include "tests/render/RenderTestSupport.h"

using namespace Engine;
using namespace RenderTest;

namespace {

// The target is the canvas at a fifth: the centre is pixel (108, 192), five canvas units a
// pixel, canvas y up is pixel y down.
constexpr int CX = 108, CY = 192;
// Halfway between red and blue, as expected in the middle of a line running from one to the other.
constexpr Rgba MAGENTA{128, 0, 128, 255};

struct Probe {
    int x, y;
    Rgba color;
};

class LineTest : public RenderFixture {
protected:
    // The object is only 10 units wide while the lines are hundreds long, so the points run well
    // outside its rectangle. The width of 50 is 10 pixels, 5 to each side of the line.
    LineRenderer* Line(GameObject* pParent, Vec2 pAt = {0, 0}) {
        auto* line = Node("Line", pParent, pAt, {10, 10})->AddComponent<LineRenderer>();
        line->SetColor({1, 0, 0, 1});
        line->SetWidth(50);
        return line;
    }
    void ExpectProbes(const std::vector<Probe>& pProbes, int pTolerance = 3) {
        for (const Probe& probe : pProbes)
            EXPECT_TRUE(Near(At(probe.x, probe.y), probe.color, pTolerance)) << "at " << probe.x << "," << probe.y;
    }
    // Commands of a frame with the background alone, to tell that a line added nothing.
    size_t BackgroundCommands() {
        target->Invalidate();
        EXPECT_TRUE(target->Render());
        return target->LastCommandCount();
    }
};

struct DrawCase {
    const char* name;
    std::function<void(LineRenderer&)> setup;
    std::vector<Probe> probes;
    int tolerance = 3;
};

const std::vector<Vec2> ACROSS{{-300, 0}, {300, 0}};  // pixels 48 to 168 on the centre row

TEST_F(LineTest, DrawsItsPointsInItsWidthAndColours) {
    const std::vector<DrawCase> cases{
        {"Straight", [](LineRenderer& l) { l.SetPoints(ACROSS); },
         {{CX, CY, RED}, {50, CY, RED}, {166, CY, RED}, {CX, CY - 4, RED}, {CX, CY + 4, RED},
          {CX, CY - 6, BLACK}, {CX, CY + 6, BLACK}, {44, CY, BLACK}, {172, CY, BLACK}}},
        {"Wider",
         [](LineRenderer& l) {
             l.SetPoints(ACROSS);
             l.SetWidth(100);
         },
         {{CX, CY - 9, RED}, {CX, CY + 9, RED}, {CX, CY - 11, BLACK}, {CX, CY + 11, BLACK}}},
        {"Corner", [](LineRenderer& l) { l.SetPoints({{-300, 0}, {0, 0}, {0, 300}}); },
         {{60, CY, RED}, {CX, CY - 50, RED}, {CX + 4, CY + 4, RED}, {CX - 4, CY - 4, RED}, {CX + 12, CY, BLACK},
          {CX, CY - 66, BLACK}, {60, CY - 30, BLACK}}},
        {"Dashed",
         [](LineRenderer& l) {
             l.SetPoints(ACROSS);
             // Each dash and gap is 20 pixels long, and the probes sit in the middle of each, at
             // 58, 78, 98 and so on.
             l.SetDash(100, 100);  // drawn from -300 to -200, -100 to 0, 100 to 200
         },
         {{58, CY, RED}, {78, CY, BLACK}, {98, CY, RED}, {118, CY, BLACK}, {138, CY, RED}, {158, CY, BLACK}}},
        {"ColourAlongTheLength",
         [](LineRenderer& l) {
             l.SetPoints(ACROSS);
             // Red fades out by 255 levels over 120 pixels, about 2 per pixel, so probes a pixel
             // from the ends need the wider tolerance of 8.
             l.SetEndColor(Color{0, 0, 1, 1});
         },
         {{49, CY, RED}, {CX, CY, MAGENTA}, {167, CY, BLUE}},
         8},
        {"WidthAlongTheLength",
         [](LineRenderer& l) {
             l.SetPoints(ACROSS);
             l.SetWidth(10);
             // Near the right end the line reaches about 9 pixels to each side and near the left
             // end less than 2, so a probe 7 pixels off the centre is red on one side and black on
             // the other.
             l.SetEndWidth(100);
         },
         // 250 units right the line is 92 wide, 250 left only 17.
         {{158, CY - 7, RED}, {158, CY + 7, RED}, {58, CY - 7, BLACK}, {58, CY, RED}}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset removes the previous case's line along with the old root, so a new root has to
        // be made and stretched over the canvas before anything is added.
        World::Instance().Reset();
        root = GameObject::Create("Canvas");
        root->rect().Stretch();
        Background({0, 0, 0, 1});
        c.setup(*Line(root));
        target->Invalidate();
        ASSERT_TRUE(target->Render());
        ExpectProbes(c.probes, c.tolerance);
    }
}

// Each way of having nothing to draw must add no commands at all, which is stricter than leaving
// the picture black.
TEST_F(LineTest, AnEmptyLineDrawsNothing) {
    const std::vector<std::pair<const char*, std::function<void(LineRenderer&)>>> cases{
        {"NoPoints", [](LineRenderer&) {}},
        {"OnePoint", [](LineRenderer& l) { l.SetPoints({{0, 0}}); }},
        {"OnePlaceTwice", [](LineRenderer& l) { l.SetPoints({{10, 10}, {10, 10}}); }},
        {"NoWidth",
         [](LineRenderer& l) {
             l.SetPoints(ACROSS);
             l.SetWidth(0);
         }},
        {"Cleared",
         [](LineRenderer& l) {
             l.SetPoints(ACROSS);
             l.Clear();
         }},
        {"Transparent",
         [](LineRenderer& l) {
             l.SetPoints(ACROSS);
             l.SetColor({1, 0, 0, 0});
         }},
    };
    Background({0, 0, 0, 1});
    size_t background = BackgroundCommands();
    for (const auto& [name, setup] : cases) {
        SCOPED_TRACE(name);
        LineRenderer* line = Line(root);
        setup(*line);
        // A line that draws nothing need not count as a change, so the frame is forced.
        target->Invalidate();
        ASSERT_TRUE(target->Render());
        EXPECT_EQ(target->LastCommandCount(), background);
        EXPECT_TRUE(Near(At(CX, CY), BLACK));
        // Switched off so that the next case is again compared with the background alone.
        line->gameObject()->SetActive(false);
    }
}

TEST_F(LineTest, MovesScalesTurnsAndFadesWithItsObject) {
    Background({1, 1, 1, 1});
    // Scaled one and a half: 900 units long (pixels 18 to 198), 75 wide (7.5 pixels each side).
    GameObject* scaled = Node("Scaled", root, {0, 400}, {10, 10});
    scaled->rect().localScale = {1.5f, 1.5f, 1};
    Line(scaled)->SetPoints(ACROSS);
    // Turned a quarter: the line runs up and down through canvas x -400.
    GameObject* turned = Node("Turned", root, {-400, -500}, {10, 10});
    turned->rect().rotation = 90;
    Line(turned)->SetPoints({{-150, 0}, {150, 0}});
    // Half opacity through a canvas group, 300 units right and 600 down.
    GameObject* faded = Node("Faded", root, {300, -600}, {10, 10});
    faded->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Line(faded)->SetPoints({{-100, 0}, {100, 0}});
    ASSERT_TRUE(target->Render());
    // The scaled object is 400 units up, which is 80 pixels above the centre row.
    const int row = CY - 80;
    ExpectProbes({{CX + 85, row, RED}, {CX - 85, row, RED}, {CX, row - 6, RED}, {CX, row - 9, WHITE}, {CX + 95, row, WHITE}});
    // The turned object is at pixel (28, 292). Its line reaches 30 rows up and down, so 25 is red
    // and 35 is white, and 8 columns to the side is past its half width of 5.
    ExpectProbes({{CX - 80, CY + 100 - 25, RED}, {CX - 80, CY + 100 + 25, RED}, {CX - 80 + 8, CY + 100, WHITE},
                  {CX - 80, CY + 100 - 35, WHITE}});
    // Half red over white keeps red at 255 and brings green and blue down to 128.
    ExpectProbes({{CX + 60, CY + 120, {255, 128, 128, 255}}});
}

// Shows from both sides that the line's own extent decides, not its object's rectangle. It never
// switches culling on, so it relies on the target starting that way.
TEST_F(LineTest, CulledOnlyWhenTheLineItselfLiesOutside) {
    Background({0, 0, 0, 1});
    size_t background = BackgroundCommands();
    // Its object lies off the left edge, its line reaches in.
    Line(root, {-1000, 0})->SetPoints({{0, 0}, {1000, 0}});
    ASSERT_TRUE(target->Render());
    // The line ends at canvas x 0, pixel 108, so this probe is just inside its far end.
    EXPECT_TRUE(Near(At(CX - 8, CY), RED));
    size_t reaching = target->LastCommandCount();
    EXPECT_GT(reaching, background);
    // Its object lies on the screen, its line wholly off the top.
    Line(root)->SetPoints({{-100, 1200}, {100, 1200}});
    target->Invalidate();
    ASSERT_TRUE(target->Render());
    // The first line is still there, so an equal count means the second one added nothing.
    EXPECT_EQ(target->LastCommandCount(), reaching);
}

TEST_F(LineTest, ChangesRedrawTheFrame) {
    Background({0, 0, 0, 1});
    LineRenderer* line = Line(root);
    line->SetPoints(ACROSS);
    ASSERT_TRUE(target->Render());
    // With nothing changed there is no new frame, so the redraw that follows is due to SetPoints
    // alone.
    EXPECT_FALSE(target->Render());
    line->SetPoints({{0, -300}, {0, 300}});
    ASSERT_TRUE(target->Render());
    EXPECT_TRUE(Near(At(CX, CY - 50), RED));
    // This pixel was on the old horizontal line and must have been cleared.
    EXPECT_TRUE(Near(At(60, CY), BLACK));
}

TEST_F(LineTest, TemplatesNameItAndSetItUp) {
    RegisterUiComponents(ComponentRegistry::Instance());
    auto component = ComponentRegistry::Instance().Create("LineRenderer");
    // The component keeps ownership; this pointer is valid only as long as it lives.
    auto* line = dynamic_cast<LineRenderer*>(component.get());
    ASSERT_NE(line, nullptr);
    auto props = Props::Parse(R"({"points": [[0, 0], [30, 40], [30, 100]], "width": 8, "endWidth": 2,
        "color": "#FF0000", "endColor": "#0000FF80", "dash": [12, 6]})");
    std::string error;
    ASSERT_TRUE(line->Configure(*props, &error)) << error;
    EXPECT_EQ(line->points(), (std::vector<Vec2>{{0, 0}, {30, 40}, {30, 100}}));
    // The segments are 50 (a 30-40-50 triangle) and 60 long. The width halfway is (8 + 2) / 2 = 5.
    EXPECT_FLOAT_EQ(line->Length(), 110);
    EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 5);
    EXPECT_EQ(line->color(), (Color{1, 0, 0, 1}));
    // The last two hex digits are the alpha: 80 is 128 of 255.
    EXPECT_NEAR(line->endColor().a, 128 / 255.0f, 1e-3f);
    EXPECT_FLOAT_EQ(line->dashOn(), 12);
    EXPECT_FLOAT_EQ(line->dashOff(), 6);

    LineRenderer plain;
    ASSERT_TRUE(plain.Configure(*Props::Parse(R"({"width": 4, "color": "#00FF00"})"), &error)) << error;
    EXPECT_FLOAT_EQ(plain.endWidth(), 4);  // the end takes the start's values
    EXPECT_EQ(plain.endColor(), (Color{0, 1, 0, 1}));

    // Each text is well-formed JSON, so the failure has to come from Configure: a point with one
    // number, points that are not pairs, a colour name, a hex colour that is too short and a dash
    // without its gap. A new line per case keeps earlier settings out.
    for (const char* bad : {R"({"points": [[0, 0], [1]]})", R"({"points": [0, 1]})", R"({"color": "red"})",
                            R"({"endColor": "#12"})", R"({"dash": [4]})"}) {
        LineRenderer fresh;
        std::string message;
        EXPECT_FALSE(fresh.Configure(*Props::Parse(bad), &message)) << bad;
        EXPECT_FALSE(message.empty()) << bad;
    }
}

}  // namespace
