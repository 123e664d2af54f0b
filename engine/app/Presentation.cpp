/*
 * Picks a window or an offscreen renderer and ties it to the app loop with three hooks: input,
 * layout and drawing. The renderer, the window pointer and the hook ids are shared state that
 * installing sets and uninstalling clears, so one presentation at most is active. The wait between
 * frames depends on whether the renderer drew last time.
 */
#include "engine/app/Presentation.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/app/AppLoop.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/WindowRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutRebuilder.h"

namespace Engine {

namespace {

std::unique_ptr<Renderer> gRenderer;
// Borrowed from gRenderer, which owns the window; null when headless, and that is how the code
// below tells the two modes apart.
WindowRenderer* gWindow = nullptr;
std::vector<int> gHooks;

constexpr int FRAME_MS = 16;
constexpr int IDLE_FRAME_MS = 33;

}  // namespace

bool InstallPresentation(const PresentationOptions& pOptions, std::string* pError) {
    // Installing again replaces the old presentation, so hooks are never registered twice; a
    // failure below leaves nothing installed.
    UninstallPresentation();
    if (pOptions.headless) {
        auto offscreen = OffscreenRenderer::Create(pOptions.width, pOptions.height, pError);
        if (!offscreen) return false;
        gRenderer = std::move(offscreen);
    } else {
        auto window = WindowRenderer::Create(WindowOptions{}, pError);
        if (!window) return false;
        gWindow = window.get();
        gRenderer = std::move(window);
    }
    auto& loop = AppLoop::Instance();
    gHooks.push_back(loop.AddHook(FramePhase::Input, [] {
        if (gWindow && !gWindow->PumpEvents()) AppLoop::Instance().RequestQuit(0);
        EventSystem::Instance().ProcessEvents();
    }));
    gHooks.push_back(loop.AddHook(FramePhase::Layout, [] { LayoutRebuilder::RebuildAll(); }));
    gHooks.push_back(loop.AddHook(FramePhase::Render, [] {
        if (gRenderer) gRenderer->Render();
    }));
    return true;
}

void UninstallPresentation() {
    auto& loop = AppLoop::Instance();
    for (int id : gHooks) loop.RemoveHook(id);
    gHooks.clear();
    // Cleared before the renderer it points into is destroyed.
    gWindow = nullptr;
    gRenderer.reset();
}

Renderer* ActiveRenderer() { return gRenderer.get(); }

void WaitForNextFrame(int pElapsedMs) {
    if (!gWindow) return;
    // With 5 ms spent, a frame that drew waits up to 11 ms and an idle one up to 28; a late frame
    // gives 0, not a negative wait.
    int budget = gRenderer->LastFrameDrawn() ? FRAME_MS : IDLE_FRAME_MS;
    gWindow->WaitForEvents(std::max(0, budget - pElapsedMs));
}

}  // namespace Engine
