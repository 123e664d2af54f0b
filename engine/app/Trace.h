#pragma once
// The run's trace: one JSON object per line for notifications, log lines, view changes, web
// requests, popups and script steps. Callers pass only what may be shown: never a secret.
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace Engine {

class Trace {
public:
    using Value = std::variant<std::monostate, bool, double, std::string>;
    using Fields = std::map<std::string, Value>;

    static bool Open(const std::string& pPath, std::string* pError);
    static void Close();
    static bool IsOpen();

    // Writes {"frame":…,"t":…,"kind":pKind, …pFields}.
    static void Write(const std::string& pKind, const Fields& pFields);
    static void Flush();
};

}  // namespace Engine
