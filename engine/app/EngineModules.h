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

// Resets the clock and the frame loop (every hook in it goes), then installs the modules.
bool InstallEngineModules(const EngineModuleOptions& pOptions, std::string* pError);
// One frame of the run. Simulated: it lasts the fixed step, and while a request is out at least
// that long in real time, so that time-outs mean what they say against a real network. Real
// time: it lasts what passed since the previous frame (or since the run started).
void StepFrame();

// Ends the run: stops every module's work in flight (requests, tweens, routines) and empties the
// frame loop.
void UninstallEngineModules();

}  // namespace Engine
