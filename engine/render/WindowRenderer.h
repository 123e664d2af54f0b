#pragma once
// The desktop window: a resizable portrait window (540 x 960 by default, smaller on a display
// that has no room for it) which the canvas fills whatever its shape, drawn at the screen's full
// pixel density. PumpEvents turns the window's input into engine events; WaitForEvents lets the
// loop sleep while nothing happens.
#include <memory>
#include <string>

#include "engine/render/Renderer.h"

struct SDL_Window;

namespace Engine {

struct WindowOptions {
    std::string title = "QEL World";
    int width = 540;   // window size in screen points
    int height = 960;
    bool resizable = true;
    bool hidden = false;  // tests under a virtual display
    // Shrink (keeping the shape) and centre the window in the display's usable area, so that
    // its title bar is never above the screen or under a panel.
    bool fitDisplay = true;
};

// A window's box in screen points: the client area, or a display's usable area.
struct WindowBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowBox&) const = default;
};

// The frame a window manager draws around the client area, in points.
struct WindowFrame {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// Where a window asking for pWidth x pHeight points goes in pUsable: as large as asked or, when
// that and its frame do not fit, the largest size of the same shape that does; centred with its
// frame. Never below one point a side.
WindowBox PlaceWindow(int pWidth, int pHeight, const WindowBox& pUsable, const WindowFrame& pFrame);

class WindowRenderer : public Renderer {
public:
    // nullptr with a message when there is no display or the window cannot be made.
    static std::unique_ptr<WindowRenderer> Create(const WindowOptions& pOptions, std::string* pError);
    ~WindowRenderer() override;

    // Hands every pending window event to the event system and keeps SDL's text input on while
    // a field takes typed text. Returns false once the window was asked to close.
    bool PumpEvents();
    // Sleeps until an event arrives or pTimeoutMs pass (the event stays queued for PumpEvents).
    void WaitForEvents(int pTimeoutMs);
    bool CloseRequested() const { return _closeRequested; }
    // Window size in points and target size in pixels.
    int WindowWidth() const;
    int WindowHeight() const;
    const char* DriverName() const;

protected:
    void Present() override;
    bool KeepsFrame() const override { return false; }

private:
    WindowRenderer() = default;
    void RefreshSize();

    SDL_Window* _window = nullptr;
    bool _videoStarted = false;
    bool _textInput = false;
    bool _closeRequested = false;
};

}  // namespace Engine
