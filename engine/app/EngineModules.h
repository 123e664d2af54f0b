#pragma once
// Starts a run of the engine: a fresh clock and frame loop with the engine's modules in it,
// pointed at the run's folders.
#include <string>

namespace Engine {

struct EngineModuleOptions {
    // Preferences, protected storage and the download cache live under it.
    std::string stateFolder;
    // PEM file of extra certificate authorities to trust (the local service's); may be empty.
    std::string caFile;
    // Seconds of simulated time per frame (headless, tests); 0: each frame lasts what it really did.
    float fixedStep = 0;
};

// Resets the clock and the frame loop (every hook in it goes), then installs the modules. From
// then on SIGINT and SIGTERM ask the frame loop to quit with exit code 0 (see StepFrame); a
// second one ends the process at once, as it would have without the engine.
bool InstallEngineModules(const EngineModuleOptions& pOptions, std::string* pError);
// One frame of the run. Simulated: it lasts the fixed step, and while a request is out at least
// that long in real time, so that time-outs mean what they say against a real network; paced, it
// starts no earlier than one step after the previous frame started. Real time: it lasts what
// passed since the previous frame (or since the run started). A quit signal that arrived before
// the frame ends is turned into AppLoop::RequestQuit(0).
void StepFrame();
// Simulated clock only: from now on every frame also takes at least the fixed step of real time,
// so that a run with no end keeps to the wall clock (its timers fire at their real rate) instead
// of spinning a core. Off after InstallEngineModules: a run with an end, and a test stepping
// frames, goes as fast as it can.
void PaceFramesToRealTime(bool pOn);

// What the run leaves behind, written once per run: the picture decode tally (to the log and so
// the trace) and the stored preferences. UninstallEngineModules does it too; a process that ends
// right after it need not tear the modules down.
void SaveEngineRun();

// Ends the run: stops every module's work in flight (requests, tweens, routines), empties the
// frame loop and gives SIGINT and SIGTERM back their previous handling.
void UninstallEngineModules();

}  // namespace Engine
