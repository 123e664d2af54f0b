#pragma once
// The platform log: every line the app writes ends here, whatever writes it.
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel pLevel);

class Log {
public:
    using Observer = std::function<void(LogLevel, const std::string&)>;

    static void Write(LogLevel pLevel, const std::string& pText);
    static void Info(const std::string& pText) { Write(LogLevel::Info, pText); }
    static void Warning(const std::string& pText) { Write(LogLevel::Warning, pText); }
    static void Error(const std::string& pText) { Write(LogLevel::Error, pText); }

    // Observers see every line (the trace, tests). Returns an id for RemoveObserver.
    static int AddObserver(Observer pObserver);
    static void RemoveObserver(int pId);
    // Lines at or above this level are echoed to stderr.
    static void SetConsoleLevel(LogLevel pLevel);
    static void SetConsoleEnabled(bool pEnabled);
};

}  // namespace Engine
