#pragma once
// One library of the app as start-up sees it: the settings it declares, the component types its
// templates may name, the facade commands it answers and the token classes scripts may build.
// Each library hands out one of these from its own entry point, and the launch library lists them
// from the bottom up.
namespace Obrin::QELWorld {

struct AppLibrary {
    const char* name = "";
    // Settings the command line may override (declaring twice is harmless).
    void (*declareSettings)() = nullptr;
    // Component types, by class name, in the engine's registry; once per process.
    void (*registerComponents)() = nullptr;
    // Commands on the facade; each time the app's scaffold starts a facade.
    void (*registerCommands)() = nullptr;
    // Token and token-body classes that scripts may write by class name (TokenClasses); the
    // frame's own are always there. Once per process, before the first script is read.
    void (*registerTokenClasses)() = nullptr;
    // Forgets what the library keeps for the run of the app (class-wide state), when a run ends;
    // a test that boots the app again in one process then starts as a new run does.
    void (*endRun)() = nullptr;
};

}  // namespace Obrin::QELWorld
