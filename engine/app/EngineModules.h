#pragma once
// Puts the engine's modules into the main loop and points them at the run's folders.
#include <string>

namespace Engine {

struct EngineModuleOptions {
    // Preferences, protected storage and the download cache live under it.
    std::string stateFolder;
    // PEM file of extra certificate authorities to trust (the local service's); may be empty.
    std::string caFile;
};

bool InstallEngineModules(const EngineModuleOptions& pOptions, std::string* pError);
// Stops every module's work in flight (requests, tweens, routines) and removes its hooks.
void UninstallEngineModules();

}  // namespace Engine
