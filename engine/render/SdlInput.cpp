/*
 * Translates SDL mouse, wheel, key and text events into pointer, scroll, key and text injections
 * on an EventSystem. Each mapped event leads to at most one injection, made before the function
 * returns, and nothing is stored between calls. Pointer positions are scaled from window
 * coordinates on the way, while key codes pass through a fold that gives several SDL codes the
 * same engine key.
 */
#include "engine/render/SdlInput.h"

#include <SDL2/SDL.h>

#include "engine/ui/EventSystem.h"

namespace Engine {

Key KeyFromSdlKeycode(int32_t pKeycode) {
    switch (pKeycode) {
        case SDLK_ESCAPE:
        // SDL reports Android's back button as SDLK_AC_BACK, so it acts like Escape.
        case SDLK_AC_BACK: return Key::Escape;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_SPACE: return Key::Space;
        default: return Key::Other;
    }
}

bool TranslateSdlEvent(const SDL_Event& pEvent, Vec2 pScale, EventSystem& pEvents) {
    // With a scale of {2, 2}, a click at window position (100, 40) becomes (200, 80) in target
    // pixels.
    auto at = [&](int pX, int pY) { return Vec2{pX * pScale.x, pY * pScale.y}; };
    switch (pEvent.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            PointerEvent e;
            e.action = pEvent.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up;
            e.position = at(pEvent.button.x, pEvent.button.y);
            // The left button becomes 0 and the others keep their SDL numbers, so middle is 2 and
            // right is 3. The value 1 is not produced here.
            e.button = pEvent.button.button == SDL_BUTTON_LEFT ? 0 : pEvent.button.button;
            pEvents.InjectPointer(e);
            return true;
        }
        case SDL_MOUSEMOTION: {
            PointerEvent e;
            e.action = PointerAction::Move;
            e.position = at(pEvent.motion.x, pEvent.motion.y);
            pEvents.InjectPointer(e);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            const SDL_MouseWheelEvent& wheel = pEvent.wheel;
#if SDL_VERSION_ATLEAST(2, 26, 0)
            // Where the pointer was when the wheel turned, not where it is by the time we poll.
            Vec2 position = at(wheel.mouseX, wheel.mouseY);
#else
            // Without a position in the wheel event, the current pointer position has to stand in,
            // so it may have moved since the turn.
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            Vec2 position = at(x, y);
#endif
#if SDL_VERSION_ATLEAST(2, 0, 18)
            // Touchpads turn by fractions of a step.
            Vec2 steps{wheel.preciseX, wheel.preciseY};
#else
            Vec2 steps{static_cast<float>(wheel.x), static_cast<float>(wheel.y)};
#endif
            // "Natural" scrolling reports the wheel reversed; the UI wants the turn itself.
            if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = steps * -1.0f;
            pEvents.InjectScroll(position, steps);
            return true;
        }
        case SDL_KEYDOWN: {
            SDL_Keycode code = pEvent.key.keysym.sym;
            Uint16 mod = pEvent.key.keysym.mod;
            // This test comes before the key event is built, so Ctrl+V reaches the UI as text and
            // not also as a key press. The event counts as handled even when no text was injected.
            if ((mod & KMOD_CTRL) && code == SDLK_v) {
                // Paste arrives as typed text.
                if (char* clip = SDL_GetClipboardText()) {
                    pEvents.InjectText(clip);
                    // SDL allocates the clipboard string for the caller, so it has to be released
                    // with SDL_free once injected.
                    SDL_free(clip);
                }
                return true;
            }
            KeyEvent e;
            e.key = KeyFromSdlKeycode(code);
            e.shift = (mod & KMOD_SHIFT) != 0;
            e.ctrl = (mod & KMOD_CTRL) != 0;
            e.repeat = pEvent.key.repeat != 0;
            pEvents.InjectKey(e);
            return true;
        }
        // Characters come from here, after keyboard layout and input method are applied. SDL sends
        // these events while its text input is on, which WindowRenderer::PumpEvents switches.
        case SDL_TEXTINPUT:
            pEvents.InjectText(pEvent.text.text);
            return true;
        default: return false;
    }
}

}  // namespace Engine
