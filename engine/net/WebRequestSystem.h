#pragma once
// Runs web requests over one libcurl multi handle, advanced once per frame by Update(); nothing
// here ever waits. Connections (and TLS sessions) are kept and reused between requests.
// Certificates are always verified: against the CA file when one is named, else against the
// system bundle.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class WebRequest;
struct WebRequestTransfer;

class WebRequestSystem {
public:
    using CompletionObserver = std::function<void(const WebRequest&)>;

    WebRequestSystem();
    ~WebRequestSystem();
    WebRequestSystem(const WebRequestSystem&) = delete;
    WebRequestSystem& operator=(const WebRequestSystem&) = delete;

    // The process's system, advanced by the main loop.
    static WebRequestSystem& Default();

    // Starts the request on the next Update. An unsupported method, address or header ends it
    // at once with an error. A request goes out once: sending it again only logs a warning.
    void Send(std::shared_ptr<WebRequest> pRequest);
    // One step of every running transfer; completes the finished ones (observer, then done).
    void Update();
    size_t ActiveCount() const { return _transfers.size(); }
    // Blocks up to pMaxMs until a running transfer has something to do. Only for a simulated
    // clock, whose frames would otherwise race far ahead of the network's real time.
    void WaitForActivity(int pMaxMs);

    // PEM file of the certificate authorities to trust instead of the system bundle; "" for
    // the system bundle again. Applies to requests sent afterwards.
    void SetCaFile(const std::string& pPath) { _caFile = pPath; }
    const std::string& CaFile() const { return _caFile; }
    // Called once for every request that ends here (success, failure, time-out or abort).
    void SetCompletionObserver(CompletionObserver pObserver) { _observer = std::move(pObserver); }
    // Keep-alive between requests; on by default. Off closes each connection after use.
    void SetConnectionReuse(bool pReuse) { _reuse = pReuse; }
    // The longest any request sent afterwards waits for its reply, in seconds: a request with a
    // longer time-out of its own, or none, gives up after this long. 0 (the default): each
    // request's own time-out. Lets a test see a client's time-out happen without waiting it out.
    void SetTimeoutLimit(double pSeconds) { _timeoutLimit = pSeconds < 0 ? 0 : pSeconds; }
    double TimeoutLimit() const { return _timeoutLimit; }

    void AbortAll();
    // Aborts everything and lets go of every connection; the system works again on next Send.
    void Shutdown();

private:
    bool EnsureMulti();
    void Finish(WebRequestTransfer& pTransfer, int pCurlCode);
    void Remove(WebRequestTransfer& pTransfer);
    static std::string SystemCaBundle();
    // Easy handles of finished transfers, kept for the next ones (typed void* to keep curl's
    // header out of this one).
    void* TakeEasy();
    void ReturnEasy(void* pEasy);
    static constexpr size_t IDLE_EASY_LIMIT = 8;

    void* _multi = nullptr;
    void* _share = nullptr;
    std::vector<std::unique_ptr<WebRequestTransfer>> _transfers;
    std::vector<void*> _idleEasy;
    std::string _caFile;
    CompletionObserver _observer;
    bool _reuse = true;
    double _timeoutLimit = 0;
};

}  // namespace Engine
