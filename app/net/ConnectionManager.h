#pragma once
// A guess of whether the device can reach the network, so that an error popup can tell a missing
// network from a service that is down. Checked when the manager is created and every minute.
#include <functional>
#include <string>

#include "engine/core/GameObject.h"

namespace Engine {
class Routine;
}

namespace Obrin::QELWorld {

class ConnectionManager : public Engine::Component {
public:
    static constexpr float CHECK_INTERVAL = 60;
    // A check that hangs must not hold its result back for good.
    static constexpr float CHECK_TIMEOUT = 10;
    static constexpr const char* OBJECT_NAME = "ConnectionManager";
    static constexpr const char* POPUP_ERROR_SERVER_MAINTENANCE =
        "Our servers are down for maintenance, please try again later.";
    static constexpr const char* POPUP_ERROR_CHECK_INTERNET =
        "Please check your network connection and try again.";

    // The one instance, or nullptr when none exists.
    static ConnectionManager* Instance();
    // Makes the instance on a new object kept across scene loads (or returns the existing one).
    static ConnectionManager* Create();

    // The result of the last check; false until one has completed.
    static bool IsConnected() { return _isConnected; }
    static std::string ConnectionErrorMsg();
    // The address the check fetches (a setting).
    static void SetCheckUrl(std::string pUrl) { _checkUrl = std::move(pUrl); }
    static const std::string& CheckUrl() { return _checkUrl; }
    // What the platform says of network reachability; the desktop counts as reachable.
    static void SetReachabilityProbe(std::function<bool()> pProbe) { _reachability = std::move(pProbe); }

    // Runs one check; the callback, when given, gets the result.
    void CheckConnection(std::function<void(bool)> pOnCheckComplete = nullptr);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Routine CheckEveryInterval();
    Engine::Routine RunCheck(std::function<void(bool)> pOnCheckComplete);

    static inline bool _isConnected = false;
    static inline bool _failureLogged = false;  // the current outage was logged
    static inline std::string _checkUrl;
    static inline std::function<bool()> _reachability;
};

}  // namespace Obrin::QELWorld
