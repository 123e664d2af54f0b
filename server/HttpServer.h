#pragma once
// The HTTP(S) listener: cpp-httplib behind a small interface, so that httplib.h is compiled in
// this one translation unit only.
#include <functional>
#include <memory>
#include <string>

#include "server/Http.h"

namespace QelServer {

struct HttpServerOptions {
    std::string Host = "127.0.0.1";
    int Port = 0;  // 0 picks a free port
    bool Tls = true;
    std::string CertFile;      // PEM chain
    std::string KeyFile;       // PEM private key
    size_t BodyLimit = 65536;  // bytes; larger bodies answer 413
    int Threads = 16;
    int KeepAliveSeconds = 5;
    std::string BundlesDir;   // served below /bundles/ when not empty
    bool LogRequests = true;  // one line per request: method, path (never the query), status
};

class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

    // Every request that is not a bundle file goes to pHandler, which must not throw.
    static std::unique_ptr<HttpServer> Create(const HttpServerOptions& pOptions, Handler pHandler,
                                              std::string* pError);
    virtual ~HttpServer() = default;

    // Binds the port (the socket listens once this returns true).
    virtual bool Bind(std::string* pError) = 0;
    virtual int Port() const = 0;
    // Serves on a thread of its own.
    virtual void Start() = 0;
    // Stops serving and waits for the serving thread and its workers.
    virtual void Stop() = 0;
};

}  // namespace QelServer
