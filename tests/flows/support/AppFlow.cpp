/*
 * Runs the whole app inside the test process. Each test starts its own service, boots the app
 * against it, runs frames until a condition holds and reads the trace back as parsed lines. Launch
 * and Account take their settings from the service, so SetUp has to come first. The state folder
 * is shared by the launches and account commands of one test, while the trace file is new for each
 * launch.
 */
#include "tests/flows/support/AppFlow.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/launch/AccountCommand.h"
#include "app/frame/FrameworkEnums.h"
#include "app/views/ViewManager.h"
#include "engine/app/Trace.h"
#include "tests/support/AppProcess.h"
#include "tests/support/HeadlessOptions.h"

namespace QelFlowTest {

using namespace Obrin::QELWorld;

void AppFlow::SetUp() {
    _dir = QelTest::MakeTempFolder("qel_flow");
    _state = _dir + "/state";
    _service = std::make_unique<QelApiTest::ServiceProcess>(_dir + "/service", ServiceSettings());
    ASSERT_TRUE(_service->Running()) << _service->StartError();
}

// The app shuts down before the service it was launched against, and the service goes before the
// folder it was given. A failing test keeps the folder, so its traces and state can be read. The
// error code overload keeps a failed removal from throwing.
void AppFlow::TearDown() {
    Quit();
    _service.reset();
    std::error_code ec;
    if (!HasFailure()) std::filesystem::remove_all(_dir, ec);
}

std::vector<std::string> AppFlow::ServiceSets() const {
    return _service->AppSettings();
}

void AppFlow::Launch(const std::function<void()>& pBeforeFirstFrame) {
    Quit();
    // The counter gives trace-1.jsonl, then trace-2.jsonl, so a relaunch does not mix its lines
    // with those of the launch before.
    _traceFile = _dir + "/trace-" + std::to_string(++_launches) + ".jsonl";
    AppOptions options = QelTest::HeadlessOptions(_state);
    options.sets = ServiceSets();
    options.sets.push_back("splash.minDelay=0");
    options.sets.push_back("scaffold.viewAfterSplash=Home");
    for (const std::string& set : LaunchSettings()) options.sets.push_back(set);
    options.traceFile = _traceFile;
    _app = std::make_unique<AppRuntime>();
    std::string error;
    // A failed boot ends only Launch, before the callback runs; the calling test goes on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(_app->Boot(options, &error)) << error;
    if (pBeforeFirstFrame) pBeforeFirstFrame();
}

bool AppFlow::RunToHome(double pSeconds) {
    return RunUntil(
        [] {
            return ViewManager::CurrentViewName() == ViewName::Home && !ViewManager::CurrentlyTransitioning();
        },
        pSeconds);
}

bool AppFlow::RunUntil(const std::function<bool()>& pDone, double pSeconds) {
    // Without a launched app the answer is false, so a wait after Quit does not touch a null
    // pointer.
    return _app && _app->RunUntil(pDone, pSeconds);
}

void AppFlow::Quit() {
    if (!_app) return;
    _app->Shutdown();
    _app.reset();
}

std::vector<Json> AppFlow::Trace() const {
    Engine::Trace::Flush();
    std::vector<Json> lines;
    std::ifstream in(_traceFile);
    for (std::string line; std::getline(in, line);) {
        // With exceptions off, a malformed line, such as one cut short, is skipped. Indexes into
        // the result therefore count parsed lines, not lines of the file.
        auto json = Json::parse(line, nullptr, false);
        if (!json.is_discarded()) lines.push_back(std::move(json));
    }
    return lines;
}

std::vector<std::string> AppFlow::Requests() const {
    std::vector<std::string> requests;
    for (const auto& line : Trace())
        if (line.value("kind", "") == "http" && line.value("path", "").rfind("/v8/", 0) == 0)
            requests.push_back(line.value("method", "") + " " + line.value("path", "") + " " +
                               std::to_string(line.value("status", -1)));
    return requests;
}

std::vector<std::string> AppFlow::MemberRequests() const {
    std::vector<std::string> requests;
    for (const std::string& request : Requests())
        if (request.find(" /v8/auth/") != std::string::npos || request.find(" /v8/user/") != std::string::npos)
            requests.push_back(request);
    return requests;
}

// The trace is read again on each call, so lines written since the last one are seen. Passing the
// previous match plus one as pFrom finds the next, which lets a test check order.
int AppFlow::Find(const std::string& pKind, const std::string& pKey, const std::string& pValue,
                  int pFrom) const {
    auto lines = Trace();
    for (int i = pFrom; i < static_cast<int>(lines.size()); ++i) {
        const auto& line = lines[i];
        if (line.value("kind", "") != pKind || !line.contains(pKey)) continue;
        const auto& value = line[pKey];
        // Strings are compared without their JSON quotes and other values by their dumped text, so
        // the number 200 matches "200".
        std::string text = value.is_string() ? value.get<std::string>() : value.dump();
        if (text == pValue) return i;
    }
    return -1;
}

int AppFlow::Account(std::vector<std::string> pArgs, std::string* pOut) {
    pArgs.push_back("--state");
    pArgs.push_back(_state);
    pArgs.push_back("--data");
    pArgs.push_back(std::string(QEL_SOURCE_DIR) + "/data");
    for (const auto& set : ServiceSets()) {
        pArgs.push_back("--set");
        pArgs.push_back(set);
    }
    std::ostringstream out, err;
    int code = RunAccountCommand(pArgs, out, err);
    if (pOut) *pOut = out.str() + err.str();
    return code;
}

}  // namespace QelFlowTest
