#pragma once
// qelworld-server: the local stand-in for the operator's member and game service.
#include <memory>
#include <string>
#include <vector>

namespace QelServer {

struct ServiceOptions {
    std::string Host = "127.0.0.1";
    int Port = 8443;          // 0 picks a free port
    std::string DataDir;      // "" = $XDG_DATA_HOME/qelworld-server (or ~/.local/share/...)
    std::string Database;     // "" = SQLite in the data folder; or a postgresql:// URI (shared)
    std::string ContentFile;  // "" = the built-in default (server/content/worlds.json)
    std::string BundlesDir;   // "" = no /bundles/
    bool Tls = true;
    bool Quiet = false;                 // no log lines at all
    bool TestRoutes = false;            // POST /test/progress for loopback callers (--test-routes)
    std::vector<std::string> Settings;  // "key=value" (--set)
};

// Parses the command line; false with pError (or pHelp set for --help).
bool ParseCommandLine(int pArgc, char** pArgv, ServiceOptions& pOut, std::string* pError, bool* pHelp);
std::string UsageText();
std::string DefaultDataDir();
std::string DefaultContentFile();

class Service {
public:
    explicit Service(ServiceOptions pOptions);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Prepares the data folder, opens the database, seeds the content, binds the port and starts
    // serving on a thread of its own. False with pError on failure.
    bool Start(std::string* pError);
    // Stops serving and waits for the serving thread; safe to call twice.
    void Stop();

    int Port() const;
    std::string ListenUrl() const;  // "https://HOST:PORT/" with the host as given
    std::string BaseUrl() const;    // the address the content's links use (ends in "/")
    std::string CaFile() const;
    std::string ClientId() const;
    std::string ClientSecret() const;
    std::string DataDir() const;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

}  // namespace QelServer
