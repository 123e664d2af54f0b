/*
 * Static logging calls that need no logger object. The level filter and the choice of line form
 * are program-wide settings, so a change affects the log calls that come after it. The log methods
 * pick up the caller's place in the source through a defaulted last parameter, so callers normally
 * pass no location.
 */
#pragma once
// The app's logging helper: level filter, caller names and the two line forms.
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace Obrin::QELWorld {

class RDebug {
public:
    // Bits to be combined in logFilter: Logs | Warnings is 6 and lets both through. None is a bit
    // of its own that the log methods do not test.
    enum Filter : int { None = 1, Logs = 2, Warnings = 4 };

    // Starts at 0, which drops logs and warnings until the bits are set; errors are still written.
    static inline int logFilter = 0;
    // The editor form carries colour markup; everywhere else the device form is written.
    static inline bool editorLineForm = false;

    // Values for the two colour parameters below; they show up in the editor line form only.
    static constexpr const char* GRAY = "#B4B4B4";
    static constexpr const char* RED_DARK = "#9e0800";
    static constexpr const char* PINK_DARK = "#cf0198";
    static constexpr const char* GREEN = "#11e802";
    static constexpr const char* YELLOW = "#e1e802";
    static constexpr const char* BLUE = "#3676ff";
    static constexpr const char* BLUE_LIGHT = "#86b6ff";

    using Loc = std::source_location;

    // Loc::current() as a default argument is evaluated where the call is written, so a wrapper
    // around these methods must take a Loc and pass it on, or its own name is logged.
    static void Log(std::string_view pMsg, const char* pClassColour = nullptr, const char* pFunctionColour = nullptr,
                    Loc pLoc = Loc::current());
    static void LogWarning(std::string_view pMsg, const char* pClassColour = nullptr,
                           const char* pFunctionColour = nullptr, Loc pLoc = Loc::current());
    static void LogError(std::string_view pMsg, const char* pClassColour = nullptr,
                         const char* pFunctionColour = nullptr, Loc pLoc = Loc::current());
    // Writes just the caller's class and method, under the Logs bit; no call stack is collected.
    static void Stack(const char* pClassColour = nullptr, const char* pFunctionColour = nullptr,
                      Loc pLoc = Loc::current());

    // The …Format forms replace {0}, {1}, … by the arguments.
    static void LogFormat(std::string_view pFormat, const char* pClassColour, const char* pFunctionColour,
                          const std::vector<std::string>& pArgs, Loc pLoc = Loc::current());
    static void LogWarningFormat(std::string_view pFormat, const char* pClassColour, const char* pFunctionColour,
                                 const std::vector<std::string>& pArgs, Loc pLoc = Loc::current());
    static void LogErrorFormat(std::string_view pFormat, const char* pClassColour, const char* pFunctionColour,
                               const std::vector<std::string>& pArgs, Loc pLoc = Loc::current());

    // Helpers, public for tests.
    static std::string Format(std::string_view pFormat, const std::vector<std::string>& pArgs);
    // "Obrin.QELWorld.ViewManager" and "LoadView" from a compiler function signature.
    static void CallerNames(std::string_view pFunctionSignature, std::string* pClass, std::string* pMethod);
    static std::string Line(std::string_view pClassName, std::string_view pMethod, std::string_view pMsg,
                            const char* pClassColour, const char* pFunctionColour, bool pWithMessage = true);
};

}  // namespace Obrin::QELWorld
