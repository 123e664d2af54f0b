/*
 * Checks the way from SDL to the engine: key codes, where a window is placed on a display, and a
 * hidden window that takes events and draws frames. Input passes through three stages: an event is
 * pushed into SDL's queue, PumpEvents turns it into engine input, and EventSystem::ProcessEvents
 * hands that to the focused or clicked component. The tests must keep this order, since a result
 * shows only after the last stage. World, EventSystem and Screen are shared by the whole process,
 * so the tests reset them around their work. Where no video driver is available, the window tests
 * are skipped.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/core/World.h"
#include "engine/render/SdlInput.h"
#include "engine/render/WindowRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

using namespace Engine;

namespace {

TEST(SdlKeyMapping, KeysTheUiUses) {
    struct Case {
        SDL_Keycode code;
        Key key;
    };
    // Several SDL keys share one engine key, such as the back key with Escape and the keypad's
    // Enter with Return. A letter gives Other, because typed characters arrive as text events
    // instead.
    const Case cases[] = {{SDLK_ESCAPE, Key::Escape}, {SDLK_AC_BACK, Key::Escape}, {SDLK_RETURN, Key::Enter},
                          {SDLK_KP_ENTER, Key::Enter}, {SDLK_TAB, Key::Tab},       {SDLK_BACKSPACE, Key::Backspace},
                          {SDLK_DELETE, Key::Delete},  {SDLK_LEFT, Key::Left},     {SDLK_RIGHT, Key::Right},
                          {SDLK_HOME, Key::Home},      {SDLK_END, Key::End},       {SDLK_a, Key::Other}};
    for (const Case& c : cases) EXPECT_EQ(KeyFromSdlKeycode(c.code), c.key) << SDL_GetKeyName(c.code);
}

TEST(WindowPlacement, FitsTheUsableAreaWithItsFrameAndKeepsItsShape) {
    struct Case {
        const char* name;
        int width, height;
        WindowBox usable;
        WindowFrame frame;
        WindowBox expected;
    };
    const WindowFrame titled{40, 4, 4, 4};
    // The frame is taken off the usable area first, then the size is scaled down if needed and
    // centred in what is left. LaptopWithTaskbar leaves 1366 - 8 = 1358 by 728 - 44 = 684, so the
    // height becomes 684 and the width 540 * 684 / 960 = 384.75, cut to 384. Then x is 4 + (1358 -
    // 384) / 2 = 491 and y is 40.
    const Case cases[] = {
        {"RoomEnough", 540, 960, {0, 0, 1920, 1080}, titled, {690, 78, 540, 960}},
        {"LaptopWithTaskbar", 540, 960, {0, 0, 1366, 728}, titled, {491, 40, 384, 684}},
        {"TopPanelOffset", 540, 960, {0, 32, 1366, 764}, titled, {480, 72, 405, 720}},
        {"SecondDisplay", 540, 960, {1920, 0, 1280, 1024}, titled, {1920 + 4 + 366, 40 + 10, 540, 960}},
        {"NarrowArea", 540, 960, {100, 0, 300, 2000}, {}, {100, 733, 300, 533}},
        {"NoRoomAtAll", 540, 960, {0, 0, 10, 10}, titled, {4, 40, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowBox box = PlaceWindow(c.width, c.height, c.usable, c.frame);
        EXPECT_EQ(box, c.expected) << box.x << "," << box.y << " " << box.width << "x" << box.height;
        // The 1 x 1 result for an area without room cannot hold to the rules below: its frame
        // alone is 44 high in an area of 10.
        if (box.width < 2) continue;
        // With its frame the window stays inside the usable area: the title bar is reachable.
        EXPECT_GE(box.y - c.frame.top, c.usable.y);
        EXPECT_GE(box.x - c.frame.left, c.usable.x);
        EXPECT_LE(box.y + box.height + c.frame.bottom, c.usable.y + c.usable.height);
        EXPECT_LE(box.x + box.width + c.frame.right, c.usable.x + c.usable.width);
        // Cutting to whole pixels shifts the ratio a little: 384 / 684 is 0.5614 against 0.5625.
        EXPECT_NEAR(static_cast<double>(box.width) / box.height, static_cast<double>(c.width) / c.height, 0.005);
    }
}

// The window path with SDL's dummy video driver: events pushed into SDL's queue come out as
// engine input, and frames are drawn and can be saved.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Instance().Reset();
        EventSystem::Instance().Reset();
        std::string error;
        WindowOptions options;
        options.hidden = true;
        options.fitDisplay = false;  // the size asked for, whatever the virtual display's size
        window = WindowRenderer::Create(options, &error);
        // A skip in SetUp leaves out the test body, but TearDown still runs, so it has to cope
        // with a null window.
        if (!window) GTEST_SKIP() << "no video driver: " << error;
    }
    void TearDown() override {
        // Objects and pending input go while the window still exists. Screen comes last, because
        // the window sets its size.
        World::Instance().Reset();
        EventSystem::Instance().Reset();
        window.reset();
        Screen::Reset();
    }
    static void PushMouse(Uint32 pType, int pX, int pY) {
        SDL_Event e{};
        e.type = pType;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = pX;
        e.button.y = pY;
        // SDL copies the event into its queue, so the local may go out of scope.
        SDL_PushEvent(&e);
    }
    static void PushKey(SDL_Keycode pCode) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = pCode;
        SDL_PushEvent(&e);
    }
    std::unique_ptr<WindowRenderer> window;
};

TEST_F(WindowTest, ClicksAndTypingArriveThroughTheWindow) {
    EXPECT_EQ(window->Width(), 540);
    EXPECT_EQ(window->Height(), 960);
    GameObject* root = GameObject::Create("Canvas");
    root->rect().Stretch();
    GameObject* node = GameObject::Create("Button", root);
    node->rect().sizeDelta = {400, 200};
    node->rect().anchoredPosition = {0, 400, 0};
    node->AddComponent<Image>();
    int clicks = 0;
    node->AddComponent<Button>()->onClick().AddListener([&] { ++clicks; });

    GameObject* fieldNode = GameObject::Create("Field", root);
    fieldNode->rect().sizeDelta = {400, 100};
    fieldNode->AddComponent<Image>();
    auto* field = fieldNode->AddComponent<InputField>();

    ASSERT_TRUE(window->Render());
    // The button's centre is 400 units above the middle, which is 200 pixels, so row 480 - 200 =
    // 280 hits it. The field sits in the middle, at row 480.
    PushMouse(SDL_MOUSEBUTTONDOWN, 270, 280);
    PushMouse(SDL_MOUSEBUTTONUP, 270, 280);
    EXPECT_TRUE(window->PumpEvents());
    EventSystem::Instance().ProcessEvents();
    EXPECT_EQ(clicks, 1);

    PushMouse(SDL_MOUSEBUTTONDOWN, 270, 480);
    PushMouse(SDL_MOUSEBUTTONUP, 270, 480);
    window->PumpEvents();
    EventSystem::Instance().ProcessEvents();
    ASSERT_TRUE(field->isFocused());
    // Focus changed only in ProcessEvents, after the last pump, so another pump is needed before
    // SDL's text input switches on. The same holds for switching it off further down.
    window->PumpEvents();  // text input follows the focus
    EXPECT_TRUE(SDL_IsTextInputActive());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "hi", sizeof(text.text.text));
    SDL_PushEvent(&text);
    // Queued after the text, so the field takes "hi" before Return ends the editing.
    PushKey(SDLK_RETURN);
    window->PumpEvents();
    EventSystem::Instance().ProcessEvents();
    EXPECT_EQ(field->text(), "hi");
    EXPECT_FALSE(field->isFocused());
    window->PumpEvents();
    EXPECT_FALSE(SDL_IsTextInputActive());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window->PumpEvents());
    EXPECT_TRUE(window->CloseRequested());
}

// Uses no fixture, because the fixture turns off fitting to the display. The size asked for has
// the ratio 2250 / 4000 = 0.5625, which must survive the shrinking.
TEST(WindowFit, OpensInsideTheDisplaysUsableArea) {
    World::Instance().Reset();
    std::string error;
    WindowOptions options;
    options.hidden = true;
    options.height = 4000;  // taller than any display
    options.width = 2250;
    auto window = WindowRenderer::Create(options, &error);
    if (!window) GTEST_SKIP() << "no video driver: " << error;
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    EXPECT_LE(window->WindowHeight(), usable.h);
    EXPECT_LE(window->WindowWidth(), usable.w);
    EXPECT_NEAR(static_cast<double>(window->WindowWidth()) / window->WindowHeight(), 2250.0 / 4000, 0.01);
    // The target and the screen follow the window's real size.
    EXPECT_EQ(Screen::TargetHeight(), window->Height());
    window.reset();
    Screen::Reset();
}

TEST_F(WindowTest, UnchangedFramesAreNotPresentedAndScreenshotsWork) {
    GameObject* root = GameObject::Create("Canvas");
    root->rect().Stretch();
    root->AddComponent<Image>()->SetColor({0, 1, 0, 1});
    ASSERT_TRUE(window->Render());
    // Nothing changed since the last frame, so Render reports that it presented nothing.
    EXPECT_FALSE(window->Render());
    // A failed read becomes 0, which is not green, so it fails the comparison too. The mask drops
    // the top byte.
    EXPECT_EQ(window->ReadPixel(10, 10).value_or(0) & 0xFFFFFF, 0x00FF00u);
    std::string path = ::testing::TempDir() + "/qel_window_shot.png";
    std::string error;
    ASSERT_TRUE(window->SaveScreenshot(path, &error)) << error;
    std::remove(path.c_str());
}

}  // namespace
