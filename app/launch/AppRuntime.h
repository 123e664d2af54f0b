#pragma once
// Boots and drives the whole app: the command line, the engine modules, the trace, the launch
// scene, and the frame loop (real time on the desktop, simulated headless). The test harness
// drives the app through the same class.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Obrin::QELWorld {

struct AppOptions {
    bool headless = false;
    int width = 540;  // offscreen picture size when headless
    int height = 960;
    std::string dataDir;
    std::string stateDir;
    std::string streamingAssets;
    std::optional<uint64_t> seed;
    std::vector<std::string> sets;
    long frames = -1;       // stop after this many frames
    double seconds = -1;    // stop after this much (simulated when headless) time
    std::string untilView;  // stop with 0 once this view is current
    std::string traceFile;
    std::string screenshotFile;  // the last frame as PNG
    std::string scriptFile;      // a scenario to play; the run ends with it
    std::string screenshotsDir;  // where the scenario's relative screenshot names go
    std::string serviceUrl;      // a running qelworld-server, ending in '/'
    std::string serviceData;     // its data folder (ca.pem, client.json)
    std::string audioOut;        // a WAV recording of the mix
    std::string link;            // the launch link the app is opened from (its query is never shown)
    bool quietConsole = false;
};

class ScriptRunner;

class AppRuntime {
public:
    static constexpr int EXIT_OK = 0;
    static constexpr int EXIT_USAGE = 2;
    static constexpr int EXIT_TIMEOUT = 3;
    static constexpr int EXIT_SCRIPT_FAILED = 4;
    static constexpr float HEADLESS_STEP = 1.0f / 60.0f;

    // Parses the command line; false with a message (or with pHelp set for --help).
    static bool ParseArgs(const std::vector<std::string>& pArgs, AppOptions* pOptions, std::string* pError,
                          bool* pHelp);
    static std::string Usage();
    // Declares every setting the command line may override.
    static void DeclareSettings();
    // Declares every setting and applies "key=value" assignments over the defaults.
    static bool ApplySettings(const std::vector<std::string>& pAssignments, std::string* pError);
    // The data folder beside the executable, else the source tree's.
    static std::string DefaultDataFolder();

    // Sets up the engine and the app and asks for the launch scene. False with a message.
    bool Boot(const AppOptions& pOptions, std::string* pError);
    // One frame (of the fixed step when headless).
    void StepFrame();
    // Steps frames until pDone() holds or pMaxSeconds of app time pass; returns whether it held.
    bool RunUntil(const std::function<bool()>& pDone, double pMaxSeconds);
    // The main loop as the options ask; returns the process exit code.
    int Run();
    // Tears everything down (facade, world, engine modules, trace).
    void Shutdown();
    // Writes what the run leaves behind without tearing anything down, for a process that ends
    // right after: the engagement queues flushed and closed, a recording finished, the decode
    // tally logged, preferences saved, the trace closed. Shutdown stays safe to call after it.
    void SaveForExit();

    AppRuntime();
    ~AppRuntime();
    const AppOptions& Options() const { return _options; }

private:
    bool UntilViewReached() const;
    bool ApplyServiceDefaults(std::string* pError);
    int RunFrames();
    AppOptions _options;
    std::unique_ptr<ScriptRunner> _script;
    bool _booted = false;
    int _logObserver = 0;
};

}  // namespace Obrin::QELWorld
