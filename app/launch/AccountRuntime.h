#pragma once
// The part of the app the account command needs: settings, the state folder with its stored
// preferences and protected storage, web requests, routines and the frame loop (in real time),
// but no scene and no window.
#include <functional>
#include <string>
#include <vector>

namespace Obrin::QELWorld {

struct AccountRuntimeOptions {
    std::string dataDir;   // "" = the app's default data folder
    std::string stateDir;  // "" = the app's default state folder
    std::vector<std::string> sets;
    bool verbose = false;  // echo log lines to stderr
};

class AccountRuntime {
public:
    AccountRuntime() = default;
    ~AccountRuntime();
    AccountRuntime(const AccountRuntime&) = delete;
    AccountRuntime& operator=(const AccountRuntime&) = delete;

    bool Start(const AccountRuntimeOptions& pOptions, std::string* pError);
    // Runs frames until pDone() holds or pMaxSeconds pass; returns whether it held.
    bool RunUntil(const std::function<bool()>& pDone, double pMaxSeconds);
    void Stop();

private:
    bool _started = false;
};

}  // namespace Obrin::QELWorld
