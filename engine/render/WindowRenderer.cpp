/*
 * Opens the desktop window, places it inside the display's usable area and feeds its events to the
 * engine. Create works in stages on a half-built object, and the destructor undoes whichever
 * stages were reached, so each failure can simply return. After that the owner calls PumpEvents
 * repeatedly: window events update size, focus, redraw and close state here, and the rest go
 * through TranslateSdlEvent with the current ratio of pixels to points. Sizes and positions of the
 * window are in points, while the attached render target is measured in pixels.
 */
#include "engine/render/WindowRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <optional>

#include "engine/core/AppFocus.h"
#include "engine/render/SdlInput.h"
#include "engine/render/detail/SdlLibraries.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

namespace {

// Before the window exists its frame is unknown: room for a usual title bar and thin borders.
constexpr WindowFrame ASSUMED_FRAME{40, 4, 4, 4};

// The usable area of the display the window opens on; nullopt when the system cannot tell.
std::optional<WindowBox> UsableArea(SDL_Window* pWindow) {
    // Before there is a window, display 0 is assumed; Create asks again once the window is open.
    int display = pWindow ? SDL_GetWindowDisplayIndex(pWindow) : 0;
    SDL_Rect area{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0)
        return std::nullopt;
    return WindowBox{area.x, area.y, area.w, area.h};
}

}  // namespace

WindowBox PlaceWindow(int pWidth, int pHeight, const WindowBox& pUsable, const WindowFrame& pFrame) {
    // At least one point of room remains even when the frame is larger than the area. The 64-bit
    // type keeps the products below from overflowing.
    const long long roomW = std::max(1, pUsable.width - pFrame.left - pFrame.right);
    const long long roomH = std::max(1, pUsable.height - pFrame.top - pFrame.bottom);
    long long width = std::max(1, pWidth), height = std::max(1, pHeight);
    if (width > roomW || height > roomH) {
        // Whole points in integers: the limiting side takes all the room, the other is rounded
        // down, so the shape is kept to a point and the window always fits.
        if (width * roomH <= height * roomW) {
            // Height is the limit here. Asking for 540 x 960 in a usable area of 1366 x 728 at (0,
            // 0) with the assumed frame leaves room for 1358 x 684, so the width is 540 * 684 /
            // 960 = 384 rounded down. The window then lands at x = 4 + (1358 - 384) / 2 = 491 and
            // y = 40.
            width = std::max(1LL, width * roomH / height);
            height = roomH;
        } else {
            height = std::max(1LL, height * roomW / width);
            width = roomW;
        }
    }
    return {pUsable.x + pFrame.left + static_cast<int>((roomW - width) / 2),
            pUsable.y + pFrame.top + static_cast<int>((roomH - height) / 2), static_cast<int>(width),
            static_cast<int>(height)};
}

std::unique_ptr<WindowRenderer> WindowRenderer::Create(const WindowOptions& pOptions, std::string* pError) {
    if (!Detail::InitImageAndFonts(pError)) return nullptr;
    // Has to be set before the window is created, so that it can get a target at full pixel
    // density.
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    std::unique_ptr<WindowRenderer> target(new WindowRenderer());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (pError) *pError = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    // Set only after the start succeeded, so that the destructor's SDL_QuitSubSystem matches a
    // successful start.
    target->_videoStarted = true;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (pOptions.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (pOptions.resizable) flags |= SDL_WINDOW_RESIZABLE;
    // This box, the requested size centred by SDL, stays in use when fitting is off or the usable
    // area is unknown.
    WindowBox box{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pOptions.width, pOptions.height};
    std::optional<WindowBox> usable = pOptions.fitDisplay ? UsableArea(nullptr) : std::nullopt;
    if (usable) box = PlaceWindow(pOptions.width, pOptions.height, *usable, ASSUMED_FRAME);
    target->_window = SDL_CreateWindow(pOptions.title.c_str(), box.x, box.y, box.width, box.height, flags);
    if (!target->_window) {
        if (pError) *pError = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    // Once the window manager has framed the window its frame may be known: place it again when
    // it is larger than assumed. Zeros often only mean "not framed yet", so never assume less.
    WindowFrame frame;
    bool framed = usable && SDL_GetWindowBordersSize(target->_window, &frame.top, &frame.left, &frame.bottom,
                                                     &frame.right) == 0;
    if (framed) {
        frame = {std::max(frame.top, ASSUMED_FRAME.top), std::max(frame.left, ASSUMED_FRAME.left),
                 std::max(frame.bottom, ASSUMED_FRAME.bottom), std::max(frame.right, ASSUMED_FRAME.right)};
        // The window may have opened on a display other than the one first assumed, and that
        // display's area is the one to fit.
        if (auto there = UsableArea(target->_window)) usable = there;
        WindowBox placed = PlaceWindow(pOptions.width, pOptions.height, *usable, frame);
        // Skips the resize and move when the first guess already holds, as it does with an
        // unchanged area and a frame no larger than assumed.
        if (placed != box) {
            SDL_SetWindowSize(target->_window, placed.width, placed.height);
            SDL_SetWindowPosition(target->_window, placed.x, placed.y);
        }
    }
    SDL_SetWindowMinimumSize(target->_window, 180, 320);
    SDL_Renderer* renderer = SDL_CreateRenderer(target->_window, -1, SDL_RENDERER_ACCELERATED);
    // Falls back to software drawing where no accelerated renderer can be made.
    if (!renderer) renderer = SDL_CreateRenderer(target->_window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        if (pError) *pError = std::string("cannot make a renderer for the window: ") + SDL_GetError();
        return nullptr;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    target->Attach(renderer, w, h);
    // Typed text only while a field is being edited.
    SDL_StopTextInput();
    return target;
}

WindowRenderer::~WindowRenderer() {
    // Fetched before Detach so that it can still be destroyed afterwards. The renderer goes before
    // its window, and the window before the video system; the checks cover a Create that stopped
    // early.
    SDL_Renderer* renderer = sdlRenderer();
    Detach();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (_window) SDL_DestroyWindow(_window);
    if (_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowRenderer::RefreshSize() {
    int w = 0, h = 0;
    // If the query fails, the previous size is kept.
    if (SDL_GetRendererOutputSize(sdlRenderer(), &w, &h) == 0) SetSize(w, h);
}

bool WindowRenderer::PumpEvents() {
    EventSystem& events = EventSystem::Instance();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            // The loop goes on after a close request, so events queued behind it are still
            // delivered.
            _closeRequested = true;
            continue;
        }
        if (event.type == SDL_WINDOWEVENT) {
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: RefreshSize(); break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                // The window's content may have been lost while it was covered, minimised or
                // hidden, so the frame has to be drawn again.
                case SDL_WINDOWEVENT_SHOWN: Invalidate(); break;
                case SDL_WINDOWEVENT_CLOSE: _closeRequested = true; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: AppFocus::Set(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: AppFocus::Set(false); break;
                default: break;
            }
            continue;
        }
        int ww = WindowWidth(), wh = WindowHeight();
        // A 540-point-wide window with a 1080-pixel target gives a scale of 2. It is worked out
        // for each event because a resize earlier in the same loop may have changed it, and a zero
        // window size falls back to 1 instead of dividing by zero.
        Vec2 scale{ww > 0 ? static_cast<float>(Width()) / ww : 1.0f, wh > 0 ? static_cast<float>(Height()) / wh : 1.0f};
        TranslateSdlEvent(event, scale, events);
    }
    bool wants = events.WantsTextInput();
    // SDL is called only on a change, which relies on _textInput matching SDL's real state; Create
    // turns text input off to agree with its initial false.
    if (wants != _textInput) {
        _textInput = wants;
        if (wants)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    // Nothing resets the request, so once false is returned later calls return false too.
    return !_closeRequested;
}

void WindowRenderer::WaitForEvents(int pTimeoutMs) {
    // A zero or negative timeout returns at once; passed on to SDL, -1 would mean waiting without
    // limit.
    if (pTimeoutMs > 0) SDL_WaitEventTimeout(nullptr, pTimeoutMs);
}

int WindowRenderer::WindowWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return w;
}

int WindowRenderer::WindowHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return h;
}

const char* WindowRenderer::DriverName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdlRenderer(), &info) != 0) return "";
    // The string belongs to SDL and not to the local info, so the pointer remains valid after the
    // return.
    return info.name;
}

// SDL treats the back buffer's content as undefined after this call, which is why KeepsFrame
// answers false and the next frame cannot build on this one.
void WindowRenderer::Present() { SDL_RenderPresent(sdlRenderer()); }

}  // namespace Engine
