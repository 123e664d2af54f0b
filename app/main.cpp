// qelworld: the game. Headless runs drive the same app on a simulated clock.
#include <cstdio>
#include <string>
#include <vector>

#include "app/launch/AccountCommand.h"
#include "app/launch/AppRuntime.h"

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
    runtime.Shutdown();
    return code;
}
