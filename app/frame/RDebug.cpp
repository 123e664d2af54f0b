/*
 * Turns a log call into one line of text and hands it to the engine log. The public methods test
 * the level filter, then pass the message and the caller's source location to Write, which takes
 * the class and method names out of the compiler's signature and has Line put the parts together.
 * The format variants fill in their arguments only after the filter test, so a dropped message
 * costs no formatting. Errors skip the filter.
 */
#include "app/frame/RDebug.h"

#include "engine/core/Log.h"

namespace Obrin::QELWorld {
namespace {

// pLoc has to come from the public method's default argument: a location taken here would name
// this helper instead of the caller.
void Write(Engine::LogLevel pLevel, std::string_view pMsg, const char* pClassColour, const char* pFunctionColour,
           const std::source_location& pLoc, bool pWithMessage = true) {
    std::string className, method;
    RDebug::CallerNames(pLoc.function_name(), &className, &method);
    Engine::Log::Write(pLevel, RDebug::Line(className, method, pMsg, pClassColour, pFunctionColour, pWithMessage));
}

}  // namespace

// Copies the text and swaps each number in braces for the argument at that index. With the single
// argument x, "a{0}b{1}" gives "axb", because an index past the end is replaced by nothing.
std::string RDebug::Format(std::string_view pFormat, const std::vector<std::string>& pArgs) {
    std::string out;
    out.reserve(pFormat.size());
    for (size_t i = 0; i < pFormat.size(); ++i) {
        if (pFormat[i] == '{') {
            size_t close = pFormat.find('}', i);
            // At least one character is needed between the braces, so {} stays as written, and so
            // does an opening brace that is never closed.
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view digits = pFormat.substr(i + 1, close - i - 1);
                bool numeric = digits.find_first_not_of("0123456789") == std::string_view::npos;
                if (numeric) {
                    size_t index = std::stoul(std::string(digits));
                    if (index < pArgs.size()) out += pArgs[index];
                    // Resume at the closing brace; the loop's own ++i steps over it.
                    i = close;
                    continue;
                }
            }
        }
        out += pFormat[i];
    }
    return out;
}

void RDebug::CallerNames(std::string_view pSignature, std::string* pClass, std::string* pMethod) {
    // GCC gives "void Obrin::QELWorld::ViewManager::LoadView(std::shared_ptr<…>)"; drop the
    // return type and parameters, then split the qualified name at its last "::".
    size_t paren = pSignature.find('(');
    std::string_view head = pSignature.substr(0, paren);
    int depth = 0;
    size_t nameStart = 0;
    for (size_t i = 0; i < head.size(); ++i) {
        char c = head[i];
        // Spaces inside template arguments must not count: in "std::map<int, int> A::f" only the
        // space before A moves the start of the name.
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (c == ' ' && depth == 0) nameStart = i + 1;
    }
    std::string_view qualified = head.substr(nameStart);
    while (!qualified.empty() && (qualified.front() == '*' || qualified.front() == '&')) qualified.remove_prefix(1);
    // Without a "::" the function is a free one: the class name stays empty and the whole text is
    // the method.
    size_t sep = qualified.rfind("::");
    std::string className = sep == std::string_view::npos ? "" : std::string(qualified.substr(0, sep));
    std::string method = std::string(sep == std::string_view::npos ? qualified : qualified.substr(sep + 2));
    // pos stays on the new dot and the search goes on from there, so A::B::C becomes A.B.C.
    for (size_t pos = 0; (pos = className.find("::", pos)) != std::string::npos;) className.replace(pos, 2, ".");
    if (pClass) *pClass = className;
    if (pMethod) *pMethod = method;
}

std::string RDebug::Line(std::string_view pClassName, std::string_view pMethod, std::string_view pMsg,
                         const char* pClassColour, const char* pFunctionColour, bool pWithMessage) {
    std::string line;
    if (editorLineForm) {
        // A null colour becomes an empty tag value, because a std::string cannot be built from a
        // null pointer.
        line = "[<color=" + std::string(pClassColour ? pClassColour : "") + ">" + std::string(pClassName) +
               "</color>]::<b><color=" + std::string(pFunctionColour ? pFunctionColour : "") + ">" +
               std::string(pMethod) + "</color></b>";
        if (pWithMessage) line += " " + std::string(pMsg);
        return line;
    }
    line = "++++++++++[" + std::string(pClassName) + "]::" + std::string(pMethod);
    if (pWithMessage) line += pMsg;
    return line;
}

void RDebug::Log(std::string_view pMsg, const char* pClassColour, const char* pFunctionColour, Loc pLoc) {
    if (logFilter & Logs) Write(Engine::LogLevel::Info, pMsg, pClassColour, pFunctionColour, pLoc);
}

void RDebug::LogWarning(std::string_view pMsg, const char* pClassColour, const char* pFunctionColour, Loc pLoc) {
    if (logFilter & Warnings) Write(Engine::LogLevel::Warning, pMsg, pClassColour, pFunctionColour, pLoc);
}

void RDebug::LogError(std::string_view pMsg, const char* pClassColour, const char* pFunctionColour, Loc pLoc) {
    Write(Engine::LogLevel::Error, pMsg, pClassColour, pFunctionColour, pLoc);
}

void RDebug::Stack(const char* pClassColour, const char* pFunctionColour, Loc pLoc) {
    // The final false leaves the message out, so the line ends with the method name.
    if (logFilter & Logs) Write(Engine::LogLevel::Info, "", pClassColour, pFunctionColour, pLoc, false);
}

void RDebug::LogFormat(std::string_view pFormat, const char* pClassColour, const char* pFunctionColour,
                       const std::vector<std::string>& pArgs, Loc pLoc) {
    if (logFilter & Logs) Write(Engine::LogLevel::Info, Format(pFormat, pArgs), pClassColour, pFunctionColour, pLoc);
}

void RDebug::LogWarningFormat(std::string_view pFormat, const char* pClassColour, const char* pFunctionColour,
                              const std::vector<std::string>& pArgs, Loc pLoc) {
    if (logFilter & Warnings)
        Write(Engine::LogLevel::Warning, Format(pFormat, pArgs), pClassColour, pFunctionColour, pLoc);
}

void RDebug::LogErrorFormat(std::string_view pFormat, const char* pClassColour, const char* pFunctionColour,
                            const std::vector<std::string>& pArgs, Loc pLoc) {
    Write(Engine::LogLevel::Error, Format(pFormat, pArgs), pClassColour, pFunctionColour, pLoc);
}

}  // namespace Obrin::QELWorld
