/*
 * Runs the whole app, with a window or headless: the command line becomes options, Boot sets up
 * the engine and the app from them, Run steps frames until a goal, a limit or a quit request ends
 * it, and Shutdown takes everything down. Boot keeps its own copy of the options with the defaults
 * filled in, and the frame loop reads its goals and limits from that copy, so Boot has to succeed
 * before Run. SaveForExit and nearly all of Shutdown act only after a completed Boot.
 */
#include "app/launch/AppRuntime.h"

#include <chrono>
#include <cerrno>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/analytics/AnalyticsRuntime.h"
#include "app/analytics/CrashReportingInit.h"
#include "app/api/ApiSetup.h"
#include "app/messages/ApiConstants.h"
#include "app/assets/AssetManager.h"
#include "app/assets/BundleTextureProvider.h"
#include "app/assets/WaitingPages.h"
#include "app/audio/AudioRuntime.h"
#include "app/audio/SoundService.h"
#include "app/frame/AppSettings.h"
#include "app/frame/FrameworkEnums.h"
#include "app/frame/RDebug.h"
#include "app/launch/AppLibraries.h"
#include "app/launch/RuntimeTrace.h"
#include "app/launch/ScriptRunner.h"
#include "app/popups/UrlOpenerTrace.h"
#include "app/promo/PromoManager.h"
#include "app/ui/TestAdOverlay.h"
#include "app/ui/WebViewHandler.h"
#include "app/world/ViewWorldMapMediator.h"
#include "app/views/ViewManager.h"
#include "engine/app/AppLoop.h"
#include "engine/app/EngineModules.h"
#include "engine/app/Paths.h"
#include "engine/app/Presentation.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureProvider.h"
#include "engine/ui/Screen.h"
#include "engine/app/Trace.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/layout/Template.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/Attribution.h"
#include "engine/platform/CrashReporter.h"
#include "engine/platform/TestAdNetwork.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {

namespace fs = std::filesystem;

namespace {

constexpr const char* LAUNCH_SCENE = "Launch";

// A finite number written whole; NaN and infinities are refused, so that a cast to the
// option's type is always defined.
bool ParseNumber(const std::string& pText, double* pOut) {
    // stod stops at the first character it cannot read, so the used count must cover the whole
    // text: "12x" gives 12 with 2 of 3 characters used and is refused. Empty and out-of-range
    // texts make it throw, which the catch turns into false.
    try {
        size_t used = 0;
        *pOut = std::stod(pText, &used);
        return used == pText.size() && std::isfinite(*pOut);
    } catch (...) {
        return false;
    }
}

// Decimal digits only, exactly, within 64 bits.
std::optional<uint64_t> ParseSeed(const std::string& pText) {
    // The largest 64-bit value has 20 digits, so longer text is refused, leading zeros included.
    // The digit test matters because strtoull would also take spaces and a sign, and would wrap
    // "-1" to the largest value.
    if (pText.empty() || pText.size() > 20 || pText.find_first_not_of("0123456789") != std::string::npos) return {};
    // strtoull reports overflow through errno but does not clear it on success, so it is zeroed
    // first. 18446744073709551616 has 20 digits, passes the length test and is refused by the
    // ERANGE check.
    errno = 0;
    unsigned long long n = std::strtoull(pText.c_str(), nullptr, 10);
    if (errno == ERANGE) return {};
    return static_cast<uint64_t>(n);
}

// A whole number in [0, pMax] (what a seed or a frame count can hold).
bool ParseCount(const std::string& pText, double pMax, double* pOut) {
    // The value decides, not the spelling: "3.0" and "1e3" pass as 3 and 1000, while "2.5" and
    // "-1" fail.
    return ParseNumber(pText, pOut) && *pOut >= 0 && *pOut <= pMax && std::floor(*pOut) == *pOut;
}

// The map's user attributes as the engagement client takes them: texts.
std::optional<AnalyticsParams> ReadUserAttributes(const Mvc::Body& pBody) {
    // A body of another type gives no value at all, which a caller can tell from an empty set of
    // attributes.
    auto attributes = pBody.As<UserAttributes>();
    if (!attributes) return std::nullopt;
    AnalyticsParams texts;
    // Whatever is not a string is read as a 64-bit integer, so 42 becomes "42". If the variant
    // gained a third alternative, std::get would throw here.
    for (const auto& [name, value] : attributes->Entries)
        texts[name] = std::holds_alternative<std::string>(value) ? std::get<std::string>(value)
                                                                 : std::to_string(std::get<int64_t>(value));
    return texts;
}

// The attribution client's app-open callback: the launch data goes to the promotions manager.
void InstallLaunchLinkHandler() {
    // A launch link can arrive before anything has made the promotions manager, so it is created
    // on demand and the data is not dropped.
    Engine::Attribution::SetAppOpenHandler([](const std::string& pLaunchData) {
        PromoManager* promo = PromoManager::Instance();
        if (!promo) promo = PromoManager::Create();
        promo->AddPromoData(pLaunchData);
    });
}

// From here on a crash leaves a report in the state folder.
void InstallCrashReporter(const std::string& pStateFolder) {
    // Neither a missing settings object nor a failed install stops the start: the first leaves the
    // version text empty, the second is only logged.
    auto appSettings = AppSettings::RetrieveAppSettings(false);
    std::string error;
    if (!Engine::CrashReporter::DefaultInstance().Install(
            pStateFolder, appSettings ? appSettings->buildVersionString : "", &error))
        Engine::Log::Error("CrashReporter: " + error);
}

// The object that starts the reporter's use (and sends an earlier run's report) outlives scene loads.
void StartCrashReporting() {
    Engine::GameObject* object = Engine::GameObject::Create("CrashReportingInit");
    object->AddComponent<CrashReportingInit>();
    Engine::DontDestroyOnLoad(object);
}

}  // namespace

std::string AppRuntime::DefaultDataFolder() {
    // Installed beside the executable, or the source tree's data folder for a build tree.
    fs::path exe = Engine::Paths::ExecutableFolder();
    std::error_code ec;
    // With the executable in /opt/app/bin this tries /opt/app/bin/data and then /opt/app/data. A
    // candidate counts only if it holds a "Data" folder, and the error_code form makes an
    // unreadable path count as absent instead of throwing.
    for (const fs::path& candidate : {exe / "data", exe.parent_path() / "data"})
        if (fs::is_directory(candidate / "Data", ec)) return candidate.string();
#ifdef QEL_SOURCE_DATA_DIR
    return QEL_SOURCE_DATA_DIR;
#else
    return "data";
#endif
}

AppRuntime::AppRuntime() = default;
AppRuntime::~AppRuntime() = default;

void AppRuntime::DeclareSettings() { DeclareAppSettings(); }

bool AppRuntime::ApplySettings(const std::vector<std::string>& pAssignments, std::string* pError) {
    DeclareSettings();
    auto& settings = Engine::Settings::Instance();
    // Values from an earlier call are dropped, so the overrides in force are the ones given here.
    // When an assignment is refused, those before it stay applied.
    settings.ClearValues();
    for (const std::string& assignment : pAssignments)
        if (!settings.ApplyAssignment(assignment, pError)) return false;
    return true;
}

std::string AppRuntime::Usage() {
    std::string text =
        "usage: qelworld [--headless] [--resolution WxH] [--data DIR] [--state DIR] [--streaming-assets DIR] [--seed N]\n"
        "                [--set KEY=VALUE]... [--frames N | --seconds S] [--until-view NAME]\n"
        "                [--trace FILE] [--script FILE] [--screenshots DIR] [--screenshot FILE] [--service URL]\n"
        "                [--service-data DIR] [--audio-out FILE.wav] [--link URL] [--quiet]\n\n"
        "  --headless            run without a window, on a simulated clock (fixed 1/60 s frames)\n"
        "  --resolution WxH      size of the offscreen picture when headless (default 540x960)\n"
        "  --data DIR            the app's resources (default: the data folder next to the build)\n"
        "  --state DIR           where preferences and caches live (default: $XDG_DATA_HOME/qelworld)\n"
        "  --streaming-assets DIR the built bundles (default: StreamingAssets next to the build)\n"
        "  --seed N              seed the random generator for a repeatable run\n"
        "  --set KEY=VALUE       override a setting (list below)\n"
        "  --frames N            stop after N frames\n"
        "  --seconds S           stop after S seconds (simulated when headless)\n"
        "  --until-view NAME     stop with exit code 0 once view NAME is current and no transition runs;\n"
        "                        exit code 3 when the time runs out first\n"
        "  --service URL         the member and game service (a running qelworld-server); sets the api.*\n"
        "                        addresses and the configuration address unless --set gives them\n"
        "  --service-data DIR    that service's data folder: trusts DIR/ca.pem, reads DIR/client.json\n"
        "  --audio-out FILE.wav  record everything the mixer plays to a WAV file\n"
        "  --link URL            open the app from a launch link (https://... or qelworld://...), as a clicked\n"
        "                        promotion link does (scripts/install-desktop registers qelworld://)\n"
        "  --script FILE         play a scenario (see app/launch/ScriptRunner.h); exit code 4 when a step fails\n"
        "  --screenshots DIR     the folder for the scenario's screenshots that have a relative name\n"
        "  --screenshot FILE     save the last frame as PNG when the run ends\n"
        "  --trace FILE          write one JSON line per notification, log line, view change and web request\n"
        "  --quiet               do not echo log lines to stderr\n\nsettings:\n";
    // Declared here as well, so the list of settings is complete even when nothing has been
    // booted.
    DeclareSettings();
    for (auto& [key, declaration] : Engine::Settings::Instance().Declarations()) {
        text += "  " + key;
        if (!declaration.choices.empty()) {
            text += " (";
            // A setting "key" with the choices on and off is listed as "key (on|off)" followed by
            // its help text.
            for (size_t i = 0; i < declaration.choices.size(); ++i) text += (i ? "|" : "") + declaration.choices[i];
            text += ")";
        }
        text += "  " + declaration.help + "\n";
    }
    return text;
}

// Reads the words from left to right and writes straight into pOptions, so after a failure the
// options before the bad word are already set. A repeated option keeps its last value, except
// --set, which collects them all in order. pError and pHelp must not be null.
bool AppRuntime::ParseArgs(const std::vector<std::string>& pArgs, AppOptions* pOptions, std::string* pError,
                           bool* pHelp) {
    *pHelp = false;
    for (size_t i = 0; i < pArgs.size(); ++i) {
        const std::string& arg = pArgs[i];
        // Takes the next word as the value, even one that starts with dashes, and moves i past it
        // so the loop does not read it as an option. arg stays bound to the option's own word, so
        // later messages can still name it.
        auto value = [&](std::string* pOut) {
            if (i + 1 >= pArgs.size()) {
                *pError = arg + " needs a value";
                return false;
            }
            *pOut = pArgs[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            *pHelp = true;
            // Help ends the parsing at once, and the words after it are not checked.
            return true;
        } else if (arg == "--headless") {
            pOptions->headless = true;
        } else if (arg == "--quiet") {
            pOptions->quietConsole = true;
        } else if (arg == "--data") {
            if (!value(&pOptions->dataDir)) return false;
        } else if (arg == "--state") {
            if (!value(&pOptions->stateDir)) return false;
        } else if (arg == "--streaming-assets") {
            if (!value(&pOptions->streamingAssets)) return false;
        } else if (arg == "--trace") {
            if (!value(&pOptions->traceFile)) return false;
        } else if (arg == "--service") {
            if (!value(&pOptions->serviceUrl)) return false;
            if (pOptions->serviceUrl.rfind("https://", 0) != 0 && pOptions->serviceUrl.rfind("http://", 0) != 0) {
                *pError = "--service expects an http(s) address, got '" + pOptions->serviceUrl + "'";
                return false;
            }
            if (pOptions->serviceUrl.back() != '/') pOptions->serviceUrl += '/';
        } else if (arg == "--service-data") {
            if (!value(&pOptions->serviceData)) return false;
        } else if (arg == "--audio-out") {
            if (!value(&pOptions->audioOut)) return false;
        } else if (arg == "--link") {
            if (!value(&pOptions->link)) return false;
            if (!Engine::Attribution::IsLaunchLink(pOptions->link)) {
                // Never the query: it carries the member's identifiers.
                *pError = "--link expects an https:// or qelworld:// link, got '" +
                          Engine::Attribution::WithoutQuery(pOptions->link) + "'";
                return false;
            }
        } else if (arg == "--script") {
            if (!value(&pOptions->scriptFile)) return false;
        } else if (arg == "--screenshots") {
            if (!value(&pOptions->screenshotsDir)) return false;
        } else if (arg == "--screenshot") {
            if (!value(&pOptions->screenshotFile)) return false;
        } else if (arg == "--until-view") {
            if (!value(&pOptions->untilView)) return false;
            // Checked while parsing, because UntilViewReached is false for an unknown name and a
            // misspelt one would otherwise show up only as a timeout.
            if (!FrameworkEnums::ParseViewName(pOptions->untilView)) {
                *pError = "--until-view: unknown view '" + pOptions->untilView + "'";
                return false;
            }
        } else if (arg == "--resolution") {
            if (!value(&v)) return false;
            auto size = Engine::ParseResolution(v);
            if (!size) {
                *pError = "--resolution expects WIDTHxHEIGHT, got '" + v + "'";
                return false;
            }
            pOptions->width = size->first;
            pOptions->height = size->second;
        } else if (arg == "--set") {
            if (!value(&v)) return false;
            pOptions->sets.push_back(v);
        } else if (arg == "--seed") {
            if (!value(&v)) return false;
            auto seed = ParseSeed(v);
            if (!seed) {
                *pError = "--seed expects a whole number from 0 to 18446744073709551615, got '" + v + "'";
                return false;
            }
            pOptions->seed = *seed;
        } else if (arg == "--frames") {
            double n;
            if (!value(&v)) return false;
            // The limit of 2147483647 fits a long even where that has 32 bits. Negative counts are
            // refused because the frame loop takes a negative value as no limit.
            if (!ParseCount(v, static_cast<double>(std::numeric_limits<int32_t>::max()), &n)) {
                *pError = "--frames expects a whole number of frames up to 2^31, got '" + v + "'";
                return false;
            }
            pOptions->frames = static_cast<long>(n);
        } else if (arg == "--seconds") {
            double n;
            if (!value(&v)) return false;
            // ParseNumber has already refused NaN and infinities, so these two comparisons are
            // enough. As with frames, a negative value would mean no limit.
            if (!ParseNumber(v, &n) || n < 0 || n > 1e9) {
                *pError = "--seconds expects a number of seconds up to 1e9, got '" + v + "'";
                return false;
            }
            pOptions->seconds = n;
        } else {
            *pError = "unknown option '" + arg + "' (see --help)";
            return false;
        }
    }
    return true;
}

// The steps depend on each other: settings come first, then the folders, then the engine modules
// that use them, then the app's services, and the launch scene last. pError must not be null,
// since several steps write to it without a test.
bool AppRuntime::Boot(const AppOptions& pOptions, std::string* pError) {
    _options = pOptions;
    if (!ApplySettings(_options.sets, pError)) return false;
    auto& settings = Engine::Settings::Instance();
    // Runs after the --set values are in, because it fills only the keys they left alone.
    if (!ApplyServiceDefaults(pError)) return false;

    Engine::Log::SetConsoleEnabled(!_options.quietConsole);
    if (_options.dataDir.empty()) _options.dataDir = DefaultDataFolder();
    if (!fs::is_directory(_options.dataDir)) {
        *pError = "data folder not found: '" + _options.dataDir + "'";
        return false;
    }
    Engine::Resources::SetDataFolder(_options.dataDir);
    if (!ApplyApiSettings(pError)) return false;
    if (_options.stateDir.empty()) _options.stateDir = Engine::Paths::DefaultStateFolder();
    std::error_code ec;
    // A folder that already exists is no error here; ec is set only when the path cannot be made
    // or is not a folder.
    fs::create_directories(_options.stateDir, ec);
    if (ec) {
        *pError = "cannot create the state folder '" + _options.stateDir + "': " + ec.message();
        return false;
    }
    Engine::Paths::SetStateFolder(_options.stateDir);
    InstallCrashReporter(_options.stateDir);
    if (!_options.streamingAssets.empty()) Engine::Paths::SetStreamingAssets(_options.streamingAssets);
    if (_options.seed) Engine::Random::Seed(*_options.seed);

    // Drops the script of an earlier boot. The new one is loaded before the engine modules go in,
    // so an unreadable scenario ends the boot early.
    _script.reset();
    if (!_options.scriptFile.empty()) {
        _script = std::make_unique<ScriptRunner>();
        if (!_script->Load(_options.scriptFile, pError)) return false;
        _script->Configure({_options.screenshotsDir, _options.quietConsole});
    }
    if (!_options.traceFile.empty() && !Engine::Trace::Open(_options.traceFile, pError)) return false;

    Engine::EngineModuleOptions modules;
    modules.stateFolder = _options.stateDir;
    modules.caFile = ApiConstants::GetCaFile();
    // Headless frames each move the clock by the same step, which makes runs repeatable whatever
    // the speed of the machine. With a window, 0 asks for no fixed step.
    modules.fixedStep = _options.headless ? HEADLESS_STEP : 0;
    if (!Engine::InstallEngineModules(modules, pError)) return false;
    WaitingPages::Begin();
    if (!StartAudioOutput(_options.headless, _options.audioOut, pError)) return false;
    Engine::AppLoop::Instance().AddHook(Engine::FramePhase::Audio, StepAudioFrame);
    InstallSoundService([](const std::string& pName, BundleType pBundle) {
        return AssetManager::Instance().GetAudioClip(pName, pBundle);
    });
    if (auto area = settings.Text("device.safeArea")) {
        auto rect = Engine::Screen::ParseRect(*area);
        if (!rect) {
            *pError = "device.safeArea expects X,Y,W,H in pixels, got '" + *area + "'";
            return false;
        }
        Engine::Screen::SetSafeAreaOverride(rect, true);
    } else {
        // Without the setting, an override left by an earlier boot in the same process must not
        // carry over.
        Engine::Screen::SetSafeAreaOverride(std::nullopt);
    }
    Engine::PresentationOptions presentation;
    presentation.headless = _options.headless;
    presentation.width = _options.width;
    presentation.height = _options.height;
    if (!Engine::InstallPresentation(presentation, pError)) return false;
    // Cleared first, so that a second boot does not add the same providers twice.
    Engine::Textures::ClearProviders();
    Engine::Textures::AddProvider(std::make_unique<Engine::FolderAtlasProvider>(Engine::Paths::BuiltInArt()));
    Engine::Textures::AddProvider(std::make_unique<BundleTextureProvider>());
    // The facade is looked up on each call and not captured, because ResetInstance can end the
    // instance that exists now.
    Engine::AppLoop::Instance().AddHook(Engine::FramePhase::EndOfFrame,
                                        [] { Mvc::Facade::Instance().CollectFinishedCommands(); });
    InstallRuntimeTrace();
    InstallUrlOpenerTrace(_options.headless);
    InstallWebView(ApiConstants::BASE_PROD_URL());
    // Has to come before the launch link is handed over below, so that the link finds its handler.
    InstallLaunchLinkHandler();
    // Handed over on the main loop, from the first frame on.
    if (!_options.link.empty()) Engine::Attribution::OpenedFromLink(_options.link);
    Engine::AdMediation::Install(
        std::make_unique<Engine::TestAdNetwork>(std::make_unique<TestAdOverlay>(_options.headless)));
    InstallAnalytics(&ReadUserAttributes);

    // The launch scene names component types and is made by BuildScene, so both must be known
    // before LoadScene is called.
    RegisterAppComponents();
    Engine::World::Instance().SetSceneBuilder(BuildScene);
    StartCrashReporting();
    Engine::World::Instance().LoadScene(LAUNCH_SCENE);
    // Set last, so that a boot that failed earlier does not count as a running app.
    _booted = true;
    return true;
}

bool AppRuntime::ApplyServiceDefaults(std::string* pError) {
    // The folder is optional, but one that is named must hold ca.pem, so a wrong path ends the
    // start here and not at the first request.
    if (!_options.serviceData.empty() && !fs::exists(fs::path(_options.serviceData) / "ca.pem")) {
        *pError = "--service-data: no ca.pem in '" + _options.serviceData + "'";
        return false;
    }
    auto defaults = ServiceSettings(_options.serviceUrl, _options.serviceData);
    // The service also serves the remote configuration.
    if (!_options.serviceUrl.empty()) defaults.emplace_back("appSettings.configURL", _options.serviceUrl);
    auto& settings = Engine::Settings::Instance();
    // An explicit --set wins over what --service implies: with --set appSettings.configURL=X that
    // key counts as overridden and keeps X, while the other service defaults are still filled in.
    for (const auto& [key, value] : defaults)
        if (!settings.IsOverridden(key) && !settings.Set(key, value, pError)) return false;
    return true;
}

void AppRuntime::StepFrame() {
    Engine::StepFrame();
}

bool AppRuntime::RunUntil(const std::function<bool()>& pDone, double pMaxSeconds) {
    // Measured on the engine's clock, which is simulated when headless: 2 seconds are then about
    // 120 frames of 1/60 s, however long those take to compute.
    double end = Engine::Time::realtimeSinceStartup() + pMaxSeconds;
    while (!pDone()) {
        // A quit request ends the wait like the deadline does, and the condition gets one last
        // look in both cases.
        if (Engine::Time::realtimeSinceStartup() >= end || Engine::AppLoop::Instance().QuitRequested()) return pDone();
        StepFrame();
    }
    return true;
}

bool AppRuntime::UntilViewReached() const {
    auto view = FrameworkEnums::ParseViewName(_options.untilView);
    // The view becomes current before its transition is over, so both tests are needed for a
    // settled view.
    return view && ViewManager::CurrentViewName() == *view && !ViewManager::CurrentlyTransitioning();
}

int AppRuntime::Run() {
    // The picture is taken after the last frame whatever the result, so a timed-out or failed run
    // leaves one as well.
    int code = RunFrames();
    if (!_options.screenshotFile.empty()) {
        std::string error;
        Engine::Renderer* renderer = Engine::ActiveRenderer();
        if (!renderer || !renderer->SaveScreenshot(_options.screenshotFile, &error)) {
            Engine::Log::Error("--screenshot: " + (renderer ? error : std::string("no renderer")));
            // Only a success is turned into a failure; a timeout or script code is kept, since it
            // says more about the run.
            if (code == EXIT_OK) code = EXIT_FAILURE;
        }
    }
    return code;
}

int AppRuntime::RunFrames() {
    auto& loop = Engine::AppLoop::Instance();
    // Limits count from here and not from the start of the process: if frameCount is 3 now,
    // --frames 10 stops at 13.
    const double start = Engine::Time::realtimeSinceStartup();
    int64_t startFrame = Engine::Time::frameCount();
    auto frameStart = std::chrono::steady_clock::now();
    // A headless run with no end keeps to the wall clock instead of spinning a core.
    Engine::PaceFramesToRealTime(loop.IsSimulated() && _options.frames < 0 && _options.seconds < 0 &&
                                 _options.untilView.empty() && !_script);
    // All tests come before the step, so --frames 0 ends without running a frame. The goals are
    // tested before the limits, so a view reached on the last permitted frame still counts as
    // success.
    for (;;) {
        if (_script) {
            _script->Tick();
            if (_script->Failed()) return EXIT_SCRIPT_FAILED;
            // With --until-view also given, a finished script is not enough: the loop goes on
            // until the view is reached or a limit ends it.
            if (_script->Finished() && _options.untilView.empty()) return EXIT_OK;
        }
        if (!_options.untilView.empty() && UntilViewReached() && (!_script || _script->Finished())) return EXIT_OK;
        // A requested quit returns the loop's own code and passes by the timeout reports below,
        // even if a goal is still open.
        if (loop.QuitRequested()) return loop.ExitCode();
        if (_options.frames >= 0 && Engine::Time::frameCount() - startFrame >= _options.frames) break;
        if (_options.seconds >= 0 && Engine::Time::realtimeSinceStartup() - start >= _options.seconds) break;
        StepFrame();
        if (!loop.IsSimulated()) {
            // The desktop loop sleeps out the rest of the frame (longer when nothing changed)
            // and wakes at once for input.
            auto now = std::chrono::steady_clock::now();
            Engine::WaitForNextFrame(
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now - frameStart).count()));
            // Restarted after the wait, so the next measurement holds the work of one frame and
            // not the time slept.
            frameStart = std::chrono::steady_clock::now();
        }
    }
    // Only a frame or time limit leads here. An unfinished script is reported first, and the view
    // goal is then not looked at.
    if (_script && !_script->Finished()) {
        _script->ReportTimeout();
        return EXIT_TIMEOUT;
    }
    if (!_options.untilView.empty()) {
        if (UntilViewReached()) return EXIT_OK;
        Engine::Log::Error("--until-view " + _options.untilView + ": the view was not reached in time (current view: " +
                           FrameworkEnums::Name(ViewManager::CurrentViewName()) + ")");
        return EXIT_TIMEOUT;
    }
    // With neither a script nor a view to wait for, running into the limit is the normal end.
    return EXIT_OK;
}

// Stops the outputs and saves what the engine keeps between runs, but leaves the world standing.
// _booted stays set, so a later Shutdown still does its full work; the trace is closed last so
// that it is open during the steps before it.
void AppRuntime::SaveForExit() {
    if (!_booted) return;
    UninstallAnalytics();
    StopAudioOutput();
    Engine::SaveEngineRun();
    Engine::Trace::Close();
}

void AppRuntime::Shutdown() {
    // Runs even without a completed boot, because Boot begins the waiting pages long before it
    // sets _booted.
    WaitingPages::End();
    if (!_booted) return;
    // The world and the facade are reset first, while the services and engine modules set up by
    // Boot are still in place for whatever runs as they go.
    Engine::World::Instance().Reset();
    Mvc::Facade::ResetInstance();
    AssetManager::Instance().Reset();
    // Comes after the world and the facade are reset, so the libraries drop their state once the
    // scene is gone.
    EndAppRun();
    UninstallAnalytics();
    Engine::Template::ClearCache();
    UninstallUrlOpenerTrace();
    UninstallWebView();
    Engine::AdMediation::Install(nullptr);
    Engine::UninstallPresentation();
    UninstallSoundService();
    StopAudioOutput();
    Engine::Textures::ClearProviders();
    Engine::Screen::SetSafeAreaOverride(std::nullopt);
    Engine::UninstallEngineModules();
    // Uninstalled after the engine modules, so a crash during most of the teardown still leaves a
    // report.
    Engine::CrashReporter::DefaultInstance().Uninstall();
    // The runtime trace is taken out before the file is closed, so it does not outlive its output.
    UninstallRuntimeTrace();
    Engine::Trace::Close();
    RDebug::logFilter = 0;
    // Makes a second call do nothing beyond ending the waiting pages.
    _booted = false;
}

}  // namespace Obrin::QELWorld
