// The stand-in keyboard of device.keyboardHeight: while a field is edited it covers the bottom
// of the picture (a band shows it), the form moves up so that the field stays above it, and
// everything goes back when the edit ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/account/KeyboardArea.h"
#include "app/account/KeyboardSizeOffset.h"
#include "tests/accountfields/FieldsFixture.h"

namespace AccountFieldsTest {
namespace {

class KeyboardOffset : public FieldsFixture {
protected:
    void Keyboard(int pPixels) {
        std::string error;
        ASSERT_TRUE(
            Engine::Settings::Instance().Set(KeyboardArea::HEIGHT_SETTING, std::to_string(pPixels), &error))
            << error;
    }
    // The lowest pixel row of a node (target pixels grow downwards).
    static float Bottom(const Engine::GameObject* pNode) {
        float bottom = 0;
        for (const Engine::Vec2& corner : Engine::UiTree::ScreenCorners(pNode))
            bottom = std::max(bottom, corner.y);
        return bottom;
    }
    static float Top(const Engine::GameObject* pNode) {
        float top = 1e9f;
        for (const Engine::Vec2& corner : Engine::UiTree::ScreenCorners(pNode)) top = std::min(top, corner.y);
        return top;
    }
    Engine::GameObject* Content() const { return page->Find("Viewport/Content"); }
    Engine::Image* Band() const {
        Engine::GameObject* root = Engine::World::Instance().FindRoot(KeyboardArea::BAND_NAME);
        return root ? root->GetComponent<DesktopKeyboardBand>()->band() : nullptr;
    }
};

TEST_F(KeyboardOffset, TheFormRisesAboveTheKeyboardWhileAFieldIsEdited) {
    Keyboard(400);  // of 960: the keyboard's top edge at row 560
    BuildPage();
    QelInputField* zip = Field("ZipCode");
    float restBottom = Bottom(zip->gameObject());
    ASSERT_GT(restBottom, 560) << "the demonstration puts the last field where the keyboard would cover it";

    TypeInto(zip, "62701");
    Frames(6);  // the move waits a moment
    EXPECT_LE(Bottom(zip->gameObject()), 560 - 20 + 0.5f)
        << "above the keyboard, with the margin (40 units, 20 px)";
    EXPECT_GT(Bottom(zip->gameObject()), 560 - 20 - 2) << "and not further";
    auto* offset = page->GetComponent<KeyboardSizeOffset>();
    EXPECT_TRUE(offset->keyboardOpen());
    EXPECT_NEAR(page->Find("Viewport/Content/Spacer")->GetComponent<Engine::LayoutElement>()->minHeight,
                offset->appliedLift(), 1e-3f);
    ASSERT_NE(Band(), nullptr);
    EXPECT_TRUE(Band()->gameObject()->activeInHierarchy());
    EXPECT_NEAR(Top(Band()->gameObject()), 560, 0.5f);
    EXPECT_NEAR(Bottom(Band()->gameObject()), 960, 0.5f);

    // Tab to a field that is already clear of the keyboard: the form settles lower again.
    Key(Engine::Key::Tab);  // to the first name, at the top
    Frames(6);
    EXPECT_EQ(Editing(), Field("FirstName"));
    EXPECT_EQ(offset->appliedLift(), 0);

    Key(Engine::Key::Tab);
    Key(Engine::Key::Tab);
    Key(Engine::Key::Tab);  // the zip code again
    Frames(6);
    EXPECT_LE(Bottom(zip->gameObject()), 560 - 20 + 0.5f);

    Key(Engine::Key::Enter);
    Frames(2);
    EXPECT_FALSE(offset->keyboardOpen());
    EXPECT_NEAR(Bottom(zip->gameObject()), restBottom, 0.5f);
    EXPECT_EQ(Content()->rect().anchoredPosition.y, 0);
    EXPECT_FALSE(Band()->gameObject()->activeInHierarchy());
}

TEST_F(KeyboardOffset, WithoutAKeyboardNothingMoves) {
    BuildPage();  // device.keyboardHeight left at 0
    QelInputField* zip = Field("ZipCode");
    float restBottom = Bottom(zip->gameObject());
    TypeInto(zip, "62701");
    Frames(6);
    EXPECT_FALSE(page->GetComponent<KeyboardSizeOffset>()->keyboardOpen());
    EXPECT_EQ(Bottom(zip->gameObject()), restBottom);
    EXPECT_EQ(Band(), nullptr);
}

}  // namespace
}  // namespace AccountFieldsTest
