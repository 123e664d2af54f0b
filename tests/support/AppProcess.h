#pragma once
// Runs the built app as a separate process, as a user would, and reads back its trace.
#include <string>
#include <vector>

namespace QelTest {

struct TraceLine {
    std::string kind;
    std::string name;   // notification name, or the level of a log line
    std::string value;  // notification value, or the text of a log line
    double t = 0;
    std::string raw;
};

struct AppRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
    std::vector<TraceLine> trace;
};

// Runs QEL_APP_BIN --headless --quiet with a fresh state folder and a trace, plus pArgs.
AppRun RunApp(const std::vector<std::string>& pArgs);

// Index of the first line at or after pFrom that matches; -1 when none.
int FindLine(const std::vector<TraceLine>& pTrace, const std::string& pKind, const std::string& pName,
             int pFrom = 0, const std::string& pValue = "");

// A fresh empty folder under the system's temporary folder.
std::string MakeTempFolder(const std::string& pPrefix);

}  // namespace QelTest
