// The fields as the app draws them (the Common atlas's field art, the real renderer): the
// error and suggestion looks, a masked password, and the stand-in keyboard with the form lifted
// above it. The frames are written to accountfields-shots/ in the build folder for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/frame/FrameworkEnums.h"
#include "app/views/ViewManager.h"
#include "engine/app/Presentation.h"
#include "engine/render/Renderer.h"
#include "tests/accountfields/FieldsFixture.h"
#include "tests/support/HeadlessOptions.h"
#include "tests/support/TempFolder.h"

namespace AccountFieldsTest {
namespace {

// Colour channels from 0 to 255. The default is black, which is also what Pixel returns when a
// read fails; black passes neither colour test below.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

class FieldsLook : public ::testing::Test {
protected:
    // Boots the whole app and waits for the home view to settle before the page is added. A failed
    // ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        Obrin::QELWorld::AppOptions options = QelTest::HeadlessOptions(state.Path());
        options.sets = {"splash.minDelay=0", "scaffold.viewAfterSplash=Home", "device.keyboardHeight=320"};
        std::string error;
        ASSERT_TRUE(app.Boot(options, &error)) << error;
        // Set only once Boot has succeeded, so that TearDown doesn't shut down an app that never
        // started.
        booted = true;
        ASSERT_TRUE(app.RunUntil(
            [] {
                return ViewManager::CurrentViewName() == ViewName::Home &&
                       !ViewManager::CurrentlyTransitioning();
            },
            30));
        Engine::GameObject* canvas = Engine::GameObject::Create("FieldsLook");
        canvas->rect().Stretch();
        canvas->AddComponent<Engine::Canvas>()->SetSortingOrder(100);
        page = InstantiateFieldsPage(canvas, &error);
        ASSERT_NE(page, nullptr) << error;
        Frames(2);
        std::filesystem::create_directories(Shots());
    }
    void TearDown() override {
        if (booted) app.Shutdown();
    }

    void Frames(int pCount) {
        for (int i = 0; i < pCount; ++i) app.StepFrame();
    }
    // The node found is used at once, so pName must name a node under the page's Content. Fields
    // other than QelInputField give their type, as the QelDropDown does.
    template <class T = QelInputField>
    T* Field(const std::string& pName) const {
        return page->Find("Viewport/Content/" + pName)->GetComponent<T>();
    }
    // Press and release land on the same point with no frame between them; the one frame
    // afterwards lets the app react.
    void Tap(const Engine::GameObject* pNode) {
        Engine::PointerEvent e;
        e.position = Engine::UiTree::ScreenCenter(pNode);
        e.action = Engine::PointerAction::Down;
        Engine::EventSystem::Instance().InjectPointer(e);
        e.action = Engine::PointerAction::Up;
        Engine::EventSystem::Instance().InjectPointer(e);
        Frames(1);
    }
    // InjectText names no target, so the tap has to come first to put this field into editing.
    void TypeInto(QelInputField* pField, const std::string& pText) {
        Tap(pField->inputField()->gameObject());
        Engine::EventSystem::Instance().InjectText(pText);
        Frames(1);
    }
    static std::string Shots() { return std::string(QEL_BINARY_DIR) + "/accountfields-shots"; }
    static void Shot(const std::string& pName) {
        std::string error;
        EXPECT_TRUE(Engine::ActiveRenderer()->SaveScreenshot(Shots() + "/" + pName, &error)) << error;
    }
    // Unpacks red, green and blue from the low 24 bits: 0xD1D6DE gives 209, 214, 222. Bits above
    // those are ignored.
    static Rgb Pixel(int pX, int pY) {
        auto pixel = Engine::ActiveRenderer()->ReadPixel(pX, pY);
        if (!pixel) return {};
        return {static_cast<int>((*pixel >> 16) & 0xFF), static_cast<int>((*pixel >> 8) & 0xFF),
                static_cast<int>(*pixel & 0xFF)};
    }
    // Pixels of the node's frame (the field's well) that pWanted picks, on a 2-pixel grid.
    static int CountInFrame(QelField* pField, const std::function<bool(Rgb)>& pWanted) {
        Engine::Rect r = Engine::BoundsOf(Engine::UiTree::ScreenCorners(pField->gameObject()->Find("Frame")));
        int count = 0;
        // Stepping by 2 both ways samples about one pixel in four, so the tests' limit of 40 hits
        // stands for some 160 pixels of rim.
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); y += 2)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); x += 2)
                if (pWanted(Pixel(x, y))) ++count;
        return count;
    }
    static bool ErrorRed(Rgb p) { return p.r > 200 && p.g < 110 && p.b < 100; }
    // Needs red below 110 where ErrorRed needs it above 200, so no pixel can count for both.
    static bool SelectedBlue(Rgb p) { return p.b > 180 && p.r < 110 && p.g < 140; }

    QelTest::TempFolder state;
    Obrin::QELWorld::AppRuntime app;
    bool booted = false;
    Engine::GameObject* page = nullptr;
};

TEST_F(FieldsLook, ErrorsSuggestionsAndAMaskedPassword) {
    QelInputField* name = Field("FirstName");
    // The baseline: with no red in the well beforehand, the red counted later comes from the error
    // look.
    EXPECT_EQ(CountInFrame(name, ErrorRed), 0);
    name->ForceInput("J");
    QelInputField* email = Field("Email");
    email->SetError(true, "That e-mail is taken", {"jo@example.com", "jo@example.org"});
    TypeInto(Field("Password"), "hunter2secret");
    Field<QelDropDown>("TitleChoice")->IsError();
    Frames(2);
    Shot("fields-errors.png");
    EXPECT_GT(CountInFrame(name, ErrorRed), 40) << "the error well's red rim";
    EXPECT_GT(CountInFrame(Field("Password"), SelectedBlue), 40) << "the selected well's blue rim";
    // Counts can't be negative, so a sum of 0 means that the untouched field shows neither colour.
    EXPECT_EQ(CountInFrame(Field("ZipCode"), ErrorRed) + CountInFrame(Field("ZipCode"), SelectedBlue), 0);
}

TEST_F(FieldsLook, TheKeyboardCoversTheBottomAndTheFieldStaysAboveIt) {
    QelInputField* zip = Field("ZipCode");
    TypeInto(zip, "62701");
    // The form doesn't move at once; without these frames the picture and the position below could
    // be taken too early.
    Frames(6);
    Shot("fields-keyboard.png");
    // The keyboard's 320 rows of 960 from row 640 down, drawn over everything.
    for (int y : {650, 800, 955}) {
        // The rows lie near the top, the middle and the bottom of the band. The match is exact, so
        // a band blended with the form beneath it would fail.
        Rgb p = Pixel(270, y);
        EXPECT_TRUE(p.r == 209 && p.g == 214 && p.b == 222)
            << "row " << y << ": " << p.r << "," << p.g << "," << p.b;
    }
    Engine::Rect field = Engine::BoundsOf(Engine::UiTree::ScreenCorners(zip->gameObject()));
    EXPECT_LE(field.y + field.h, 640);
    EXPECT_GT(CountInFrame(zip, SelectedBlue), 40) << "the field being typed in is in view";

    Engine::KeyEvent enter;
    enter.key = Engine::Key::Enter;
    Engine::EventSystem::Instance().InjectKey(enter);
    Frames(3);
    Shot("fields-keyboard-closed.png");
    Rgb p = Pixel(270, 955);
    EXPECT_FALSE(p.r == 209 && p.g == 214 && p.b == 222) << "the band goes with the edit";
}

}  // namespace
}  // namespace AccountFieldsTest
