/*
 * Sends each written line to stderr and to the registered observers. State() holds the observers,
 * the console threshold and the console switch; Write reads them and the setters change them, so a
 * change applies from the next line on. The threshold and the switch affect stderr alone, and
 * observers get lines of every level.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace Engine {
namespace {
struct LogState {
    std::map<int, Log::Observer> observers;
    int nextId = 1;
    LogLevel consoleLevel = LogLevel::Info;
    bool consoleEnabled = true;
};
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

const char* LogLevelName(LogLevel pLevel) {
    switch (pLevel) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel pLevel, const std::string& pText) {
    LogState& state = State();
    if (state.consoleEnabled && pLevel >= state.consoleLevel) {
        std::fprintf(stderr, "[%s] %s\n", LogLevelName(pLevel), pText.c_str());
    }
    // Copy so an observer may remove itself while being called.
    auto observers = state.observers;
    // Runs in id order, so the earliest registered observer comes first. One removed during this
    // loop still gets the current line.
    for (auto& [id, observer] : observers) observer(pLevel, pText);
}

int Log::AddObserver(Observer pObserver) {
    LogState& state = State();
    // Ids start at 1 and are not reused after a removal.
    int id = state.nextId++;
    state.observers[id] = std::move(pObserver);
    return id;
}

void Log::RemoveObserver(int pId) { State().observers.erase(pId); }
void Log::SetConsoleLevel(LogLevel pLevel) { State().consoleLevel = pLevel; }
void Log::SetConsoleEnabled(bool pEnabled) { State().consoleEnabled = pEnabled; }

}  // namespace Engine
