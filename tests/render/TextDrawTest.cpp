/*
 * Draws labels into a 540 x 960 pixel target and judges them by where the dark pixels land,
 * without a stored picture to compare with. The fixture paints a white background, Label adds
 * black text, and after Render the InkIn helper returns the bounds of the dark pixels in a chosen
 * area. Positions and sizes are given in canvas units, two to a pixel, with y going up from the
 * centre, while pixel rows count down from the top. A test therefore adds its text, renders, and
 * only then measures.
 */
#include <gtest/gtest.h>

#include "engine/render/Fonts.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "tests/render/RenderTestSupport.h"

using namespace Engine;
using namespace RenderTest;

namespace {

class TextDrawTest : public RenderFixture {
protected:
    void SetUp() override {
        Start(540, 960);
        Background({1, 1, 1, 1});
    }
    // The position is the label's centre: {0, 700} with size {800, 200} lands on pixel row 480 -
    // 700 / 2 = 130 and covers rows 80 to 180.
    Text* Label(const std::string& pText, Vec2 pPos, Vec2 pSize, Text::Align pAlign = Text::Align::Center) {
        auto* text = Node("Label", root, pPos, pSize)->AddComponent<Text>();
        text->SetText(pText);
        text->SetColor({0, 0, 0, 1});
        text->SetAlignment(pAlign);
        return text;
    }
    // The bounds of the dark pixels inside a pixel rectangle.
    struct Ink {
        // The bounds start inverted so that the first dark pixel sets all four. Without any ink,
        // count stays 0, minX is huge and maxX is -1.
        int count = 0, minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    };
    // The upper limits are exclusive. Red alone separates black text from the white background.
    Ink InkIn(int pX0, int pY0, int pX1, int pY1) {
        Ink ink;
        for (int y = pY0; y < pY1; ++y)
            for (int x = pX0; x < pX1; ++x)
                if (At(x, y).r < 128) {
                    ++ink.count;
                    ink.minX = std::min(ink.minX, x);
                    ink.maxX = std::max(ink.maxX, x);
                    ink.minY = std::min(ink.minY, y);
                    ink.maxY = std::max(ink.maxY, y);
                }
        return ink;
    }
};

TEST_F(TextDrawTest, AFontIsFound) {
    EXPECT_FALSE(Fonts::ResolvePath("regular", false).empty());
    EXPECT_FALSE(Fonts::ResolvePath("regular", true).empty());
    // Both lookups could succeed with one shared file, so this asks that the flag really picks
    // another.
    EXPECT_NE(Fonts::ResolvePath("regular", false), Fonts::ResolvePath("regular", true));
}

TEST_F(TextDrawTest, AlignmentPlacesTheTextInsideItsRectangle) {
    // Rectangles of 400 x 100 pixels at y 80..180, 380..480 and 680..780.
    Label("Left", {0, 700}, {800, 200}, Text::Align::TopLeft);
    Label("Mid", {0, 100}, {800, 200}, Text::Align::Center);
    Label("Right", {0, -500}, {800, 200}, Text::Align::BottomRight);
    ASSERT_TRUE(target->Render());
    Ink left = InkIn(70, 80, 470, 180), mid = InkIn(70, 380, 470, 480), right = InkIn(70, 680, 470, 780);
    // The bounds mean something only when there is ink, so a label that was not drawn stops the
    // test here.
    ASSERT_GT(left.count, 50);
    ASSERT_GT(mid.count, 50);
    ASSERT_GT(right.count, 50);
    EXPECT_LT(left.minX, 80);
    EXPECT_LT(left.minY, 100);
    EXPECT_NEAR((mid.minX + mid.maxX) / 2.0, 270, 4);
    EXPECT_NEAR((mid.minY + mid.maxY) / 2.0, 430, 8);
    EXPECT_GT(right.maxX, 460);
    EXPECT_GT(right.maxY, 760);
    // Nothing drawn outside the rectangles.
    EXPECT_EQ(InkIn(0, 190, 540, 370).count, 0);
}

TEST_F(TextDrawTest, LongTextWrapsAtTheWidthAndBestFitShrinksToFit) {
    const std::string sentence = "A friendly sentence that is far too long for one line of this box";
    Text* wrapped = Label(sentence, {0, 600}, {500, 600});
    Text* fitted = Label(sentence, {0, -400}, {500, 160});
    // Far too large for this sentence in a box 160 units high, so the size has to be reduced for
    // the text to fit.
    fitted->SetFontSize(80);
    fitted->SetBestFit(true);
    ASSERT_TRUE(target->Render());
    // The boxes cover rows 30 to 330 and 640 to 720, so splitting at row 480 keeps their ink
    // apart.
    Ink a = InkIn(0, 0, 540, 480), b = InkIn(0, 480, 540, 960);
    // Wrapped: several lines inside 250 pixels of width.
    EXPECT_GE(a.minX, 145);
    EXPECT_LE(a.maxX, 395);
    EXPECT_GT(a.maxY - a.minY, 60);
    // Best fit: everything inside the 250 x 80 box at y 640..720.
    EXPECT_GE(b.minX, 145);
    EXPECT_LE(b.maxX, 395);
    EXPECT_GE(b.minY, 640);
    EXPECT_LE(b.maxY, 720);
    // The measured size the layout sees agrees: wrapping makes it taller and narrower.
    Vec2 oneLine = wrapped->PreferredSize(0);
    Vec2 lines = wrapped->PreferredSize(500);
    EXPECT_GT(oneLine.x, 500);
    EXPECT_LE(lines.x, 500);
    EXPECT_GT(lines.y, oneLine.y * 2);
}

TEST_F(TextDrawTest, ContentSizeFitterTakesTheMeasuredTextSize) {
    Text* label = Label("Sized to fit", {0, 0}, {10, 10});
    // Without wrapping, the 10 unit starting width cannot break the text into many short lines.
    label->SetWrap(false);
    auto* fitter = label->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::Fit::PreferredSize;
    fitter->verticalFit = ContentSizeFitter::Fit::PreferredSize;
    LayoutRebuilder::ForceRebuildLayoutImmediate(root);
    Vec2 size = label->gameObject()->rect().sizeDelta;
    // The height limits leave room for one line only, and both lower limits show that the 10 x 10
    // start was replaced.
    EXPECT_GT(size.x, 200);
    EXPECT_GT(size.y, 40);
    EXPECT_LT(size.y, 90);
}

TEST_F(TextDrawTest, EditedFieldShowsItsCaretAndKeepsItInView) {
    GameObject* node = Node("Field", root, {0, 0}, {400, 100});
    node->AddComponent<Image>()->SetColor({1, 1, 1, 1});
    GameObject* textNode = Node("Text", node, {0, 0}, {0, 0});
    textNode->rect().Stretch();
    Text* text = textNode->AddComponent<Text>();
    text->SetColor({0, 0, 0, 1});
    text->SetAlignment(Text::Align::Left);
    text->SetWrap(false);
    // The field's rectangle is x 170..370, y 455..505.
    text->SetText("");
    // The caret has to show even without text. Its 4 units come to 2 pixels, within the spread of
    // 3 allowed below.
    text->SetCaret(0, true, {0, 0, 0, 1}, 4);
    ASSERT_TRUE(target->Render());
    Ink caret = InkIn(150, 440, 390, 520);
    ASSERT_GT(caret.count, 10);
    EXPECT_LE(caret.maxX - caret.minX, 3);
    EXPECT_LT(caret.minX, 175);
    // A long text with the caret at its end slides left; nothing spills out of the field.
    text->SetText("a very long address@example.com");
    // The text is plain ASCII, so its size in bytes is also the caret index after the last
    // character.
    text->SetCaret(static_cast<int>(text->text().size()), true, {0, 0, 0, 1}, 4);
    ASSERT_TRUE(target->Render());
    // Searches the full width of the target, so ink on either side of the field would move the
    // bounds.
    Ink ink = InkIn(0, 440, 540, 520);
    EXPECT_GE(ink.minX, 170);
    EXPECT_LE(ink.maxX, 370);
    EXPECT_GT(ink.maxX, 360);  // the caret at the right edge
}

}  // namespace
