#pragma once
// The HTTP(S) listener behind a small interface, so that the networking headers (Boost.Beast,
// Asio, OpenSSL) are compiled in HttpServer.cpp only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/Http.h"

namespace QelServer {

struct HttpServerOptions {
    std::string Host = "127.0.0.1";
    int Port = 0;  // 0 picks a free port
    bool Tls = true;
    std::string CertFile;           // PEM chain
    std::string KeyFile;            // PEM private key
    size_t BodyLimit = 65536;       // bytes; larger bodies answer 413, chunked ones too
    int Threads = 16;               // handler workers: handlers may block (database, password hashing)
    int IoThreads = 0;              // socket threads; 0: as many as the machine has, from 2 to 4
    int KeepAliveSeconds = 5;       // an idle connection (no byte of a next request) closes after this
    int RequestSeconds = 10;        // from a request's first byte to its whole body (and the handshake)
    size_t MaxConnections = 10000;  // past this, the connection idle the longest is closed
    std::string BundlesDir;         // served below /bundles/ when not empty
    bool LogRequests = true;        // one line per request: method, path (never the query), status
};

struct HttpServerStats {
    size_t OpenConnections = 0;
    uint64_t Handshakes = 0;  // TLS handshakes completed
    uint64_t Shed = 0;        // idle connections closed to make room for new ones
};

class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // Answers a request at once on the socket thread that read it, or returns false (pRes left as
    // it was) to hand it to the workers. Only for what never blocks: cached replies, no storage.
    using InlineHandler = std::function<bool(const HttpRequest&, HttpResponse&)>;

    // Every request that is not a bundle file goes to pInline first when set, then to pHandler,
    // which must not throw. pHandler runs on a worker thread, never on a socket thread.
    static std::unique_ptr<HttpServer> Create(const HttpServerOptions& pOptions, Handler pHandler,
                                              std::string* pError, InlineHandler pInline = nullptr);
    virtual ~HttpServer() = default;

    // Binds the port (the socket listens once this returns true).
    virtual bool Bind(std::string* pError) = 0;
    virtual int Port() const = 0;
    // Serves on threads of its own.
    virtual void Start() = 0;
    // Closes every connection and waits for the threads; requests in progress are dropped.
    virtual void Stop() = 0;
    virtual HttpServerStats Stats() const = 0;
};

}  // namespace QelServer
