#pragma once
// What the player sees and touches: the renderer (a window on the desktop, an offscreen target
// headless) and its place in the frame — input first, layout and drawing last.
#include <string>

namespace Engine {

class Renderer;

struct PresentationOptions {
    bool headless = false;
    int width = 540;  // offscreen target size in pixels (headless only)
    int height = 960;
};

bool InstallPresentation(const PresentationOptions& pOptions, std::string* pError);
void UninstallPresentation();
// The active renderer, or null before InstallPresentation.
Renderer* ActiveRenderer();
// Desktop only: sleeps until input arrives or the next frame is due; a window that drew nothing
// last frame waits longer.
void WaitForNextFrame(int pElapsedMs);

}  // namespace Engine
