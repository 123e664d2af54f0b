/*
 * Feeds hand-made SDL wheel events through the translation into the UI's event system and checks
 * what a handler under the pointer receives. Translation queues the input and ProcessEvents
 * delivers it, so both calls are needed before the log is read.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "engine/render/SdlInput.h"
#include "tests/ui/UiTestSupport.h"

using namespace Engine;

namespace {

class WheelLog : public Component, public IScrollHandler {
public:
    void OnScroll(PointerEventData& pData) override { steps.push_back(pData.scrollDelta); }
    std::vector<Vec2> steps;
};

using SdlWheelTest = UiTest::UiFixture;

// The desktop's wheel reaches the UI under the pointer, in steps, y up for a turn away from the user.
TEST_F(SdlWheelTest, AWheelEventScrollsWhatIsUnderThePointer) {
    struct Case {
        const char* name;
        Uint32 direction;
        float preciseX, preciseY;
        Vec2 steps;
    };
    // SDL marks a reversed wheel as flipped, so its 2 must arrive as -2.
    const std::vector<Case> cases = {
        {"a turn away", SDL_MOUSEWHEEL_NORMAL, 0, 1, {0, 1}},
        {"a touchpad's fraction", SDL_MOUSEWHEEL_NORMAL, 0.25f, -0.5f, {0.25f, -0.5f}},
        {"reported flipped", SDL_MOUSEWHEEL_FLIPPED, 0, 2, {0, -2}},
    };
    GameObject* map = Panel("Map", Root(), {0, 0}, {400, 400});
    auto* log = map->AddComponent<WheelLog>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One handler serves all the cases, so its log is emptied for each.
        log->steps.clear();
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.direction = c.direction;
        // The whole-number fields lose fractions (0.25 becomes 0), so the touchpad case passes
        // only if the precise ones are used.
        event.wheel.x = static_cast<Sint32>(c.preciseX);
        event.wheel.y = static_cast<Sint32>(c.preciseY);
        event.wheel.preciseX = c.preciseX;
        event.wheel.preciseY = c.preciseY;
#if SDL_VERSION_ATLEAST(2, 26, 0)
        // Window points at half the target's pixels: the map's centre at (270, 480) pixels.
        event.wheel.mouseX = 135;
        event.wheel.mouseY = 240;
#else
        GTEST_SKIP() << "wheel events carry the pointer's position from SDL 2.26";
#endif
        // The scale of 2 turns window point (135, 240) into pixel (270, 480).
        ASSERT_TRUE(TranslateSdlEvent(event, {2, 2}, EventSystem::Instance()));
        EventSystem::Instance().ProcessEvents();
        EXPECT_EQ(EventSystem::Instance().pointerPosition(), (Vec2{270, 480}));
        // Comparing the whole list also proves that the event arrived exactly once.
        EXPECT_EQ(log->steps, std::vector<Vec2>{c.steps});
    }
}

}  // namespace
