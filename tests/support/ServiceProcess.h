#pragma once
// The real qelworld-server as a child process on a free loopback port with its own data folder,
// and a small client that makes members through it. Shared by the api, account and flow tests.
#include <sys/types.h>
#include <string>
#include <vector>

namespace QelApiTest {

struct Member {
    std::string Email, Password, Emh, Gmt, Ticket, RegLevel;
};

// One node of the world map for SetProgress: destinations count from 1 in their world, and the
// chest is the destination after the world's last (6 in the shipped content).
struct NodeProgress {
    int World = 1, Destination = 1;
    bool Cleared = true;  // the token game at status 3
    bool Entered = true;  // the sweepstakes entered (status 2)
};

class ServiceProcess {
public:
    // Starts the service at once; pSettings are "key=value" service settings. pTestRoutes starts it
    // with --test-routes, which SetProgress and CompleteWorlds need.
    explicit ServiceProcess(std::string pDataDir, std::vector<std::string> pSettings = {},
                            bool pTestRoutes = true);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Starts again on pPort (the last port when 0 is given and one was used); false on failure.
    bool Start(int pPort = 0);
    // SIGTERM, then waits for the exit (up to 5 s while a client keeps a connection open).
    void Stop();
    // SIGKILL: the service is gone at once, as after a crash.
    void Kill();
    bool Running() const { return _pid > 0; }

    int Port() const { return _port; }
    std::string Url() const;  // "https://127.0.0.1:PORT/"
    const std::string& DataDir() const { return _dataDir; }
    std::string CaFile() const { return _dataDir + "/ca.pem"; }
    // The app's settings for this service (--set texts).
    std::vector<std::string> AppSettings() const;
    const std::string& StartError() const { return _error; }

    // A new member through the mini registration; an empty Ticket when refused.
    Member SignUp(const std::string& pEmail, const std::string& pPassword = "Secret#1");
    // A POST of pBody to /v8/pEndpoint with a fresh access token; the reply's status and body.
    int Post(const std::string& pEndpoint, const std::string& pBody, std::string* pReply);

    // Raises the member's progress for the current game day through POST /test/progress: every
    // node of worlds 1 to pWorlds cleared and entered. False (with the reply in pReply) when the
    // service refuses, e.g. for an unknown e-mail or without test routes.
    bool CompleteWorlds(const std::string& pEmail, int pWorlds, std::string* pReply = nullptr);
    // The same for single nodes. Progress only rises: false flags leave a node as it is.
    bool SetProgress(const std::string& pEmail, const std::vector<NodeProgress>& pNodes,
                     std::string* pReply = nullptr);
    // POST /test/progress with pBody as it stands; the reply's status (0: no answer) and body.
    int PostProgress(const std::string& pBody, std::string* pReply);

private:
    std::string AccessToken();
    std::string _dataDir;
    std::vector<std::string> _settings;
    bool _testRoutes = true;
    pid_t _pid = -1;
    int _port = 0;
    std::string _error;
};

// A fresh e-mail address for each call.
std::string UniqueEmail(const std::string& pName);

}  // namespace QelApiTest
