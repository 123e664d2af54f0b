// qelworld-server: the local member and game service. Prints "listening on URL" once it serves
// and stops cleanly on SIGTERM or SIGINT.
#include <csignal>
#include <cstdio>
#include <string>

#include "server/Service.h"
#include "server/Util.h"

int main(int pArgc, char** pArgv) {
    QelServer::ServiceOptions options;
    std::string error;
    bool help = false;
    if (!QelServer::ParseCommandLine(pArgc, pArgv, options, &error, &help)) {
        if (help) {
            std::fputs(QelServer::UsageText().c_str(), stdout);
            return 0;
        }
        std::fprintf(stderr, "qelworld-server: %s\n", error.c_str());
        return 2;
    }
    // The signals are taken by sigwait below; every thread started later inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    QelServer::Service service(options);
    if (!service.Start(&error)) {
        std::fprintf(stderr, "qelworld-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s\n", service.ListenUrl().c_str());
    std::fflush(stdout);
    QelServer::LogInfo("data folder " + service.DataDir() +
                       (options.Tls ? "; trust " + service.CaFile() : ""));

    int signal = 0;
    sigwait(&signals, &signal);
    QelServer::LogInfo("stopping");
    service.Stop();
    return 0;
}
