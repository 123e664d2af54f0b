/*
 * Runs the app through the shell and turns what it leaves behind into data a test can search.
 * RunApp makes a private folder, points the state, trace and output there, waits for the exit,
 * then parses the trace line by line into TraceLine records. FindLine searches those records, and
 * its result plus one can serve as the next starting point when checking order. The folder is
 * deleted before RunApp returns, so the AppRun holds everything that remains of the run.
 */
#include "tests/support/AppProcess.h"

#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace QelTest {

namespace fs = std::filesystem;

namespace {

// Makes one shell word of any text. A single quote can't be escaped inside single quotes, so it
// closes them, adds an escaped quote and reopens: it's becomes 'it'\''s'.
std::string Quote(const std::string& pText) {
    std::string quoted = "'";
    for (char c : pText) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Missing and null fields both give ""; other non-strings give their JSON text, so the number 5
// becomes "5".
std::string Text(const nlohmann::json& pLine, const char* pKey) {
    auto it = pLine.find(pKey);
    if (it == pLine.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

}  // namespace

std::string MakeTempFolder(const std::string& pPrefix) {
    static std::atomic<int> counter{0};
    fs::path dir = fs::temp_directory_path() /
                   (pPrefix + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    // Process ids get reused, so a folder of this name may remain from an earlier run.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

AppRun RunApp(const std::vector<std::string>& pArgs) {
    std::string dir = MakeTempFolder("qel_app");
    std::string tracePath = dir + "/trace.jsonl";
    std::string outPath = dir + "/output.txt";
    std::string command = Quote(QEL_APP_BIN) + " --headless --quiet --state " + Quote(dir + "/state") +
                          " --streaming-assets " + Quote(std::string(QEL_BINARY_DIR) + "/StreamingAssets") +
                          " --trace " + Quote(tracePath);
    // These runs start from the home view; a test that wants another names it after this.
    command += " --set scaffold.viewAfterSplash=Home";
    for (const auto& arg : pArgs) command += " " + Quote(arg);
    command += " >" + Quote(outPath) + " 2>&1";

    AppRun run;
    int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream out(outPath);
    std::stringstream buffer;
    buffer << out.rdbuf();
    run.output = buffer.str();

    std::ifstream trace(tracePath);
    for (std::string line; std::getline(trace, line);) {
        auto json = nlohmann::json::parse(line, nullptr, false);
        // A line that isn't valid JSON, such as one cut short when the app died, is skipped.
        if (json.is_discarded()) continue;
        TraceLine entry;
        entry.kind = Text(json, "kind");
        entry.raw = line;
        entry.t = json.value("t", 0.0);
        if (entry.kind == "log") {
            entry.name = Text(json, "level");
            entry.value = Text(json, "text");
        } else {
            entry.name = Text(json, "name");
            entry.value = Text(json, "value");
        }
        run.trace.push_back(entry);
    }
    fs::remove_all(dir);
    return run;
}

// Kind and name must match exactly, the value need only contain pValue; an empty pName or pValue
// matches anything.
int FindLine(const std::vector<TraceLine>& pTrace, const std::string& pKind, const std::string& pName, int pFrom,
             const std::string& pValue) {
    for (int i = pFrom < 0 ? 0 : pFrom; i < static_cast<int>(pTrace.size()); ++i) {
        const auto& line = pTrace[i];
        if (line.kind != pKind || (!pName.empty() && line.name != pName)) continue;
        if (!pValue.empty() && line.value.find(pValue) == std::string::npos) continue;
        return i;
    }
    return -1;
}

}  // namespace QelTest
