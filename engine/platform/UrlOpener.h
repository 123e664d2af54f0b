#pragma once
// Opens a web address with the platform's address handler: the system browser on the desktop
// (xdg-open, started without a shell). Headless runs open nothing: the address, without its
// query and fragment, goes to the recorder the app installs (the trace). Only http and https
// addresses are accepted.
#include <functional>
#include <string>

namespace Engine {

class UrlOpener {
public:
    using Recorder = std::function<void(const std::string& pAddressWithoutQuery)>;

    // True when the address was accepted and handed on (started or recorded).
    static bool Open(const std::string& pAddress);

    // http:// or https:// (any case) with a host, and no blanks or control characters.
    static bool IsAcceptable(const std::string& pAddress);
    // The address up to its first '?' or '#'.
    static std::string WithoutQuery(const std::string& pAddress);

    static void SetHeadless(bool pHeadless);
    static bool IsHeadless();
    // Where headless opens go; without one they are only logged.
    static void SetHeadlessRecorder(Recorder pRecorder);
};

}  // namespace Engine
