#include "server/HttpServer.h"

#include <httplib.h>

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "server/Util.h"

namespace QelServer {

namespace {

const char* JSON_TYPE = "application/json";

std::string StatusTitle(int pStatus) {
    switch (pStatus) {
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        default:
            return pStatus >= 500 ? "Internal Server Error" : "Error";
    }
}

std::string ErrorBody(int pStatus, const std::string& pDetail) {
    std::string out =
        "{\"code\":" + std::to_string(pStatus) + ",\"title\":\"" + StatusTitle(pStatus) + "\",\"detail\":\"";
    for (char c : pDetail) out += (c == '"' || c == '\\') ? '\'' : c;
    return out + "\"}";
}

// Address reuse lets a restarted service bind while the last run's connections linger in
// TIME_WAIT, and still fails while another socket listens on the port. cpp-httplib's default sets
// SO_REUSEPORT instead, which lets a second service bind the same port and share its connections.
void ExclusiveSocketOptions(socket_t pSocket) {
    int yes = 1;
    ::setsockopt(pSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

// cpp-httplib reports a failed bind without its cause: bind once more, the same way, to find it.
std::string BindFailure(const std::string& pHost, int pPort) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    std::string port = std::to_string(pPort);
    if (int rc = ::getaddrinfo(pHost.c_str(), port.c_str(), &hints, &found); rc != 0)
        return std::string("the address cannot be resolved (") + ::gai_strerror(rc) + ")";
    int cause = 0;
    for (addrinfo* a = found; a && cause != EADDRINUSE; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0) {
            cause = errno;
            continue;
        }
        ExclusiveSocketOptions(fd);
        cause = ::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1) == 0 ? 0 : errno;
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (cause == EADDRINUSE) return "port " + port + " is already in use by another program";
    if (cause == EACCES) return "port " + port + " needs privileges this program does not have";
    if (cause != 0) return std::strerror(cause);
    return "the port could not be bound";
}

class HttplibServer final : public HttpServer {
public:
    HttplibServer(const HttpServerOptions& pOptions, Handler pHandler)
        : _options(pOptions), _handler(std::move(pHandler)) {}

    ~HttplibServer() override { Stop(); }

    bool Init(std::string* pError) {
        if (_options.Tls) {
            auto server =
                std::make_unique<httplib::SSLServer>(_options.CertFile.c_str(), _options.KeyFile.c_str());
            if (!server->is_valid()) {
                if (pError) *pError = "cannot load the certificate or its key";
                return false;
            }
            _server = std::move(server);
        } else {
            _server = std::make_unique<httplib::Server>();
        }
        auto& s = *_server;
        int threads = _options.Threads < 1 ? 1 : _options.Threads;
        s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
        s.set_payload_max_length(_options.BodyLimit);
        s.set_keep_alive_timeout(_options.KeepAliveSeconds);
        s.set_keep_alive_max_count(100);  // the app keeps one connection for many requests
        s.set_socket_options(ExclusiveSocketOptions);
        s.set_tcp_nodelay(true);  // small replies leave at once, not after a delayed ACK
        s.set_read_timeout(10, 0);
        s.set_write_timeout(10, 0);
        if (!_options.BundlesDir.empty() && !s.set_mount_point("/bundles", _options.BundlesDir)) {
            if (pError) *pError = "the bundles folder does not exist";
            return false;
        }
        auto route = [this](const httplib::Request& pReq, httplib::Response& pRes) { Dispatch(pReq, pRes); };
        s.Get(".*", route);
        s.Post(".*", route);
        s.Put(".*", route);
        s.Patch(".*", route);
        s.Delete(".*", route);
        s.Options(".*", route);
        s.set_error_handler([](const httplib::Request&, httplib::Response& pRes) {
            if (pRes.body.empty())
                pRes.set_content(ErrorBody(pRes.status, StatusTitle(pRes.status)), JSON_TYPE);
        });
        s.set_exception_handler([](const httplib::Request&, httplib::Response& pRes, std::exception_ptr) {
            pRes.status = 500;
            pRes.set_content(ErrorBody(500, "The request could not be completed."), JSON_TYPE);
        });
        if (_options.LogRequests) {
            s.set_logger([](const httplib::Request& pReq, const httplib::Response& pRes) {
                // The path only: queries may carry member tokens.
                LogInfo(pReq.method + " " + pReq.path + " " + std::to_string(pRes.status));
            });
        }
        return true;
    }

    bool Bind(std::string* pError) override {
        if (_options.Port == 0) {
            _port = _server->bind_to_any_port(_options.Host);
        } else if (_server->bind_to_port(_options.Host, _options.Port)) {
            _port = _options.Port;
        }
        if (_port <= 0) {
            if (pError)
                *pError = "cannot listen on " + _options.Host + ":" + std::to_string(_options.Port) + ": " +
                          BindFailure(_options.Host, _options.Port);
            return false;
        }
        return true;
    }

    int Port() const override { return _port; }

    void Start() override {
        _thread = std::thread([this] {
            _server->listen_after_bind();
            _listenEnded = true;
        });
        // The server's stop() does nothing until its accept loop runs, so a stop that came
        // right after start would be lost and the join below would wait for ever.
        while (!_server->is_running() && !_listenEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void Stop() override {
        if (_server) _server->stop();
        if (_thread.joinable()) _thread.join();
    }

private:
    void Dispatch(const httplib::Request& pReq, httplib::Response& pRes) {
        HttpRequest req;
        req.Method = pReq.method;
        req.Path = pReq.path;
        req.Body = pReq.body;
        req.RemoteAddr = pReq.remote_addr;
        req.Headers.reserve(pReq.headers.size());
        for (const auto& [name, value] : pReq.headers) req.Headers.emplace_back(ToLower(name), value);
        for (const auto& [name, value] : pReq.params) req.Query.emplace_back(name, value);
        HttpResponse res;
        _handler(req, res);
        pRes.status = res.Status;
        for (const auto& [name, value] : res.Headers) pRes.set_header(name, value);
        if (res.SharedBody) {
            pRes.set_content(*res.SharedBody, res.ContentType.c_str());
        } else {
            pRes.set_content(std::move(res.Body), res.ContentType.c_str());
        }
    }

    HttpServerOptions _options;
    Handler _handler;
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    std::atomic<bool> _listenEnded{false};
    int _port = 0;
};

}  // namespace

std::unique_ptr<HttpServer> HttpServer::Create(const HttpServerOptions& pOptions, Handler pHandler,
                                               std::string* pError) {
    auto server = std::make_unique<HttplibServer>(pOptions, std::move(pHandler));
    if (!server->Init(pError)) return nullptr;
    return server;
}

}  // namespace QelServer
