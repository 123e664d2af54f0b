#pragma once
// The main loop: one frame at a time, in a fixed order of phases. Engine modules and the app
// hook into the phases; the loop itself knows none of them.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

enum class FramePhase {
    Input,       // platform events, pointer and key routing
    Network,     // web requests and downloads advance
    Update,      // components' Update
    Routines,    // routines
    Tweens,      // tweens and timed calls
    LateUpdate,  // components' LateUpdate
    Audio,       // audio fades
    Layout,      // layout rebuilds
    Render,      // drawing
    EndOfFrame,  // end-of-frame destruction, scene loads, housekeeping
};

class AppLoop {
public:
    using Hook = std::function<void()>;

    static AppLoop& Instance();

    // Hooks of one phase run in the order they were added; the world's own update runs first
    // in Update, LateUpdate and EndOfFrame.
    int AddHook(FramePhase pPhase, Hook pHook);
    void RemoveHook(int pId);

    // Runs one frame that lasted pUnscaledDelta seconds.
    void Step(float pUnscaledDelta);

    // Simulated clock (headless): every frame lasts exactly this long. 0 means real time.
    void SetFixedStep(float pSeconds) { _fixedStep = pSeconds; }
    float FixedStep() const { return _fixedStep; }
    bool IsSimulated() const { return _fixedStep > 0; }

    void RequestQuit(int pExitCode = 0) {
        _quit = true;
        _exitCode = pExitCode;
    }
    bool QuitRequested() const { return _quit; }
    int ExitCode() const { return _exitCode; }

    void Reset();

private:
    static constexpr size_t PHASE_COUNT = static_cast<size_t>(FramePhase::EndOfFrame) + 1;
    struct Entry {
        int id;  // 0 once removed
        Hook hook;
    };
    void RunPhase(FramePhase pPhase);
    void DropRemoved();

    // By phase, in the order added. Entries are held by pointer so that a hook may add hooks
    // while it runs; removal only clears the id until no phase is running.
    std::array<std::vector<std::unique_ptr<Entry>>, PHASE_COUNT> _hooks;
    int _running = 0;
    bool _removedWhileRunning = false;
    int _nextId = 1;
    float _fixedStep = 0;
    bool _quit = false;
    int _exitCode = 0;
};

}  // namespace Engine
