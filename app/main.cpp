// qelworld: the game. Headless runs drive the same app on a simulated clock.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/launch/AccountCommand.h"
#include "app/launch/AppRuntime.h"

namespace {

// Sanitizer builds tear everything down, so that their leak check still sees what a full
// shutdown leaves behind.
constexpr bool QuickExit() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    using Obrin::QELWorld::AppOptions;
    using Obrin::QELWorld::AppRuntime;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "account") return Obrin::QELWorld::RunAccountCommand({args.begin() + 1, args.end()});
    AppOptions options;
    std::string error;
    bool help = false;
    if (!AppRuntime::ParseArgs(args, &options, &error, &help)) {
        std::fprintf(stderr, "qelworld: %s\n", error.c_str());
        return AppRuntime::EXIT_USAGE;
    }
    if (help) {
        std::fputs(AppRuntime::Usage().c_str(), stdout);
        return 0;
    }
    AppRuntime runtime;
    if (!runtime.Boot(options, &error)) {
        std::fprintf(stderr, "qelworld: %s\n", error.c_str());
        runtime.Shutdown();
        return AppRuntime::EXIT_USAGE;
    }
    int code = runtime.Run();
    if (QuickExit()) {
        // What the run leaves behind is written; tearing down every object and library would only
        // give back memory the process is about to lose anyway.
        runtime.SaveForExit();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    runtime.Shutdown();
    return code;
}
