#pragma once
// The desktop window: a resizable portrait window (540 x 960 by default) in which the 9:16
// picture is letterboxed, drawn at the screen's full pixel density. PumpEvents turns the
// window's input into engine events; WaitForEvents lets the loop sleep while nothing happens.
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
};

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
