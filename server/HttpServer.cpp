// The listener: Boost.Beast over Asio, a few socket threads and a pool of handler workers.
// Socket threads run only the inline handler (cached replies that never block); everything else
// goes to the workers, so handshakes, reads and writes of every connection go on while slow
// handlers (database, password hashing) run. Each connection runs on a strand of its own and
// gets a worker's reply posted back to it.
#include "server/HttpServer.h"

#define BOOST_BEAST_USE_STD_STRING_VIEW
#include <openssl/ssl.h>
#include <sched.h>
#include <sys/stat.h>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "server/Util.h"

namespace QelServer {

namespace {

namespace HttpAsio = boost::asio;
namespace HttpBeast = boost::beast;
namespace HttpProto = boost::beast::http;
using HttpTcp = boost::asio::ip::tcp;
using HttpErrorCode = boost::system::error_code;

const char* HTTP_SERVER_JSON_TYPE = "application/json";
constexpr size_t HTTP_SERVER_HEADER_LIMIT = 64 * 1024;
constexpr size_t HTTP_SERVER_TARGET_LIMIT = 8192;
constexpr int HTTP_SERVER_WRITE_SECONDS = 10;
constexpr size_t HTTP_SERVER_LINGER_BYTES = 1024 * 1024;
constexpr size_t HTTP_SERVER_COALESCE_BYTES = 16 * 1024;

std::string HttpServerStatusTitle(int pStatus) {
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

std::string HttpServerErrorBody(int pStatus, const std::string& pDetail) {
    std::string out = "{\"code\":" + std::to_string(pStatus) + ",\"title\":\"" +
                      HttpServerStatusTitle(pStatus) + "\",\"detail\":\"";
    for (char c : pDetail) out += (c == '"' || c == '\\') ? '\'' : c;
    return out + "\"}";
}

std::string HttpServerBindFailure(const HttpErrorCode& pError, int pPort) {
    std::string port = std::to_string(pPort);
    if (pError == HttpAsio::error::address_in_use)
        return "port " + port + " is already in use by another program";
    if (pError == HttpAsio::error::access_denied)
        return "port " + port + " needs privileges this program does not have";
    if (pError.category() == HttpAsio::error::get_netdb_category() ||
        pError.category() == HttpAsio::error::get_addrinfo_category())
        return "the address cannot be resolved (" + pError.message() + ")";
    return pError ? pError.message() : "the port could not be bound";
}

bool HttpServerKnownMethod(std::string_view pMethod) {
    for (std::string_view m : {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"})
        if (pMethod == m) return true;
    return false;
}

bool HttpServerHeaderSafe(std::string_view pText) {
    return pText.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// A path below the bundles folder, or "" when it would step out of it.
std::string HttpServerBundleFile(const std::string& pRoot, std::string_view pSub) {
    if (pSub.empty() || pSub.front() == '/') return "";
    for (const auto& part : Split(pSub, '/'))
        if (part == ".." || part.find_first_of(std::string_view("\\\0", 2)) != std::string::npos) return "";
    std::string path = pRoot + "/" + std::string(pSub);
    if (path.back() == '/') path += "index.html";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
    return path;
}

std::string HttpServerFileType(const std::string& pPath) {
    static const std::pair<const char*, const char*> TYPES[] = {
        {".json", "application/json"}, {".png", "image/png"},     {".jpg", "image/jpeg"},
        {".html", "text/html"},        {".txt", "text/plain"},    {".css", "text/css"},
        {".js", "text/javascript"},    {".svg", "image/svg+xml"}, {".zip", "application/zip"},
        {".wav", "audio/wav"},         {".ogg", "audio/ogg"},     {".ttf", "font/ttf"}};
    for (const auto& [ext, type] : TYPES)
        if (EndsWith(pPath, ext)) return type;
    return "application/octet-stream";
}

// A reply as it goes on the wire: its head, and the body either owned or shared with a cache.
struct HttpServerWire {
    std::string Head;
    std::string Body;
    std::shared_ptr<const std::string> Shared;
    bool HeadOnly = false;
    bool Close = false;

    const std::string& Payload() const { return Shared ? *Shared : Body; }
};

bool HttpServerIsHtml(std::string_view pType) {
    return ToLower(pType.substr(0, pType.find(';'))) == "text/html";
}

HttpServerWire HttpServerRender(HttpResponse&& pRes, bool pKeepAlive, bool pHeadOnly, int pKeepAliveSeconds,
                                bool pTls) {
    if (pRes.Status >= 400 && pRes.Payload().empty()) {
        pRes.Body = HttpServerErrorBody(pRes.Status, HttpServerStatusTitle(pRes.Status));
        pRes.ContentType = HTTP_SERVER_JSON_TYPE;
    }
    HttpServerWire out;
    out.HeadOnly = pHeadOnly;
    out.Close = !pKeepAlive;
    if (pRes.SharedBody) {
        out.Shared = std::move(pRes.SharedBody);
    } else {
        out.Body = std::move(pRes.Body);
    }
    std::string_view reason = HttpProto::obsolete_reason(static_cast<HttpProto::status>(pRes.Status));
    std::string& h = out.Head;
    h.reserve(256);
    h += "HTTP/1.1 " + std::to_string(pRes.Status) + " ";
    if (reason.empty() || reason.front() == '<') {
        h += HttpServerStatusTitle(pRes.Status);
    } else {
        h += reason;
    }
    h += "\r\n";
    bool typed = false, html = false, referrer = false, framing = false;
    for (const auto& [name, value] : pRes.Headers) {
        if (name.empty() || !HttpServerHeaderSafe(name) || !HttpServerHeaderSafe(value)) continue;
        std::string lower = ToLower(name);
        // Framing is ours: a handler's length or connection header would contradict it.
        if (lower == "content-length" || lower == "transfer-encoding" || lower == "connection" ||
            lower == "keep-alive")
            continue;
        if (lower == "content-type") {
            typed = true;
            html = HttpServerIsHtml(value);
        }
        // Transport security and sniffing are the listener's; a handler's referrer or framing
        // policy stands.
        if (lower == "strict-transport-security" || lower == "x-content-type-options") continue;
        referrer = referrer || lower == "referrer-policy";
        framing = framing || lower == "x-frame-options" || lower == "content-security-policy";
        h += name + ": " + value + "\r\n";
    }
    if (!typed && !pRes.ContentType.empty() && HttpServerHeaderSafe(pRes.ContentType)) {
        h += "Content-Type: " + pRes.ContentType + "\r\n";
        html = HttpServerIsHtml(pRes.ContentType);
    }
    if (pTls) h += "Strict-Transport-Security: max-age=31536000\r\n";
    h += "X-Content-Type-Options: nosniff\r\n";
    if (!referrer) h += "Referrer-Policy: no-referrer\r\n";
    // The pages are shown in the app's own web view, never inside another page's frame.
    if (html && !framing) h += "X-Frame-Options: DENY\r\nContent-Security-Policy: frame-ancestors 'none'\r\n";
    h += "Content-Length: " + std::to_string(out.Payload().size()) + "\r\n";
    if (pKeepAlive) {
        h += "Connection: Keep-Alive\r\nKeep-Alive: timeout=" + std::to_string(pKeepAliveSeconds) + "\r\n";
    } else {
        h += "Connection: close\r\n";
    }
    h += "\r\n";
    return out;
}

// Handlers block (SQLite, argon2): they run here, a fixed number at a time. The queue holds at
// most one task per open connection, as a connection reads its next request only once answered.
class HttpServerWorkers {
public:
    void Start(int pCount) {
        for (int i = 0; i < pCount; ++i) _threads.emplace_back([this] { Run(); });
    }
    bool Post(std::function<void()> pTask) {
        {
            std::lock_guard lock(_mutex);
            if (_stopping) return false;
            _tasks.push_back(std::move(pTask));
        }
        _wake.notify_one();
        return true;
    }
    void Stop() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        for (auto& t : _threads) t.join();
        _threads.clear();
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(_mutex);
            dropped.swap(_tasks);
        }
    }

private:
    void Run() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(_mutex);
                _wake.wait(lock, [this] { return _stopping || !_tasks.empty(); });
                if (_stopping) return;
                task = std::move(_tasks.front());
                _tasks.pop_front();
            }
            task();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _tasks;
    std::vector<std::thread> _threads;
    bool _stopping = false;
};

class BeastHttpServer;

// What the server's connection lists know of a connection; the fields are guarded by the
// server's connection mutex.
class HttpServerConnection {
public:
    virtual ~HttpServerConnection() = default;
    // Closes the connection on its own strand; callable from any thread.
    virtual void Shed() = 0;

    struct Entry {
        HttpServerConnection* Raw;
        std::weak_ptr<HttpServerConnection> Weak;
    };
    std::list<Entry>::iterator AllAt, IdleAt;
    bool Listed = false;
    bool Idle = false;
};

class BeastHttpServer final : public HttpServer {
public:
    BeastHttpServer(const HttpServerOptions& pOptions, Handler pHandler, InlineHandler pInline)
        : _options(pOptions), _handler(std::move(pHandler)), _inline(std::move(pInline)) {}

    ~BeastHttpServer() override { Stop(); }

    bool Init(std::string* pError) {
        auto fail = [&](const char* pText) {
            if (pError) *pError = pText;
            return false;
        };
        if (_options.Tls && !InitTls()) return fail("cannot load the certificate or its key");
        if (!_options.BundlesDir.empty()) {
            struct stat info {};
            if (::stat(_options.BundlesDir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                return fail("the bundles folder does not exist");
            _bundlesRoot = _options.BundlesDir;
            while (_bundlesRoot.size() > 1 && _bundlesRoot.back() == '/') _bundlesRoot.pop_back();
        }
        // The processors this process may run on (taskset, container limits), not the machine's.
        int hardware = static_cast<int>(std::thread::hardware_concurrency());
        cpu_set_t allowed;
        if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) hardware = CPU_COUNT(&allowed);
        _ioThreadCount = _options.IoThreads > 0 ? _options.IoThreads : std::clamp(hardware, 2, 4);
        // One loop per socket thread, each connection on one of them for its whole life: a loop
        // run by one thread never wakes another to take an event, which costs as much as the
        // event itself for small replies.
        for (int i = 0; i < _ioThreadCount; ++i) _ios.push_back(std::make_unique<HttpAsio::io_context>(1));
        return true;
    }

    bool Bind(std::string* pError) override {
        HttpErrorCode error;
        HttpTcp::resolver resolver(*_ios.front());
        auto found = resolver.resolve(_options.Host, std::to_string(_options.Port),
                                      HttpTcp::resolver::passive | HttpTcp::resolver::numeric_service, error);
        if (!error) {
            HttpErrorCode cause =
                boost::system::errc::make_error_code(boost::system::errc::address_not_available);
            for (const auto& entry : found) {
                auto acceptor = std::make_unique<HttpTcp::acceptor>(HttpAsio::make_strand(*_ios.front()));
                HttpErrorCode step;
                acceptor->open(entry.endpoint().protocol(), step);
                // Address reuse lets a restarted service bind while the last run's connections
                // linger in TIME_WAIT, and still fails while another socket listens on the port
                // (no SO_REUSEPORT: that would let a second service share the port).
                if (!step) acceptor->set_option(HttpTcp::acceptor::reuse_address(true), step);
                if (!step) acceptor->bind(entry.endpoint(), step);
                if (!step) acceptor->listen(HttpAsio::socket_base::max_listen_connections, step);
                if (!step) _port = acceptor->local_endpoint(step).port();
                if (!step) {
                    _acceptor = std::move(acceptor);
                    break;
                }
                if (cause != HttpAsio::error::address_in_use) cause = step;
            }
            if (!_acceptor) error = cause;
        }
        if (error || !_acceptor) {
            if (pError)
                *pError = "cannot listen on " + _options.Host + ":" + std::to_string(_options.Port) + ": " +
                          HttpServerBindFailure(error, _options.Port);
            return false;
        }
        return true;
    }

    int Port() const override { return _port; }

    void Start() override {
        if (!_acceptor || !_ioThreads.empty()) return;
        for (auto& io : _ios) _guards.emplace_back(io->get_executor());
        _workers.Start(std::max(1, _options.Threads));
        HttpAsio::post(_acceptor->get_executor(), [this] { Accept(); });
        for (auto& io : _ios) _ioThreads.emplace_back([loop = io.get()] { loop->run(); });
    }

    void Stop() override {
        if (_ios.empty()) return;
        _stopping = true;
        // Stopping the loop leaves every operation pending; destroying the context below
        // destroys them, and with them the connections they hold.
        for (auto& io : _ios) io->stop();
        for (auto& t : _ioThreads) t.join();
        _ioThreads.clear();
        _workers.Stop();
        _guards.clear();
        _retry.reset();
        if (_acceptor) {
            HttpErrorCode ignored;
            _acceptor->close(ignored);
            _acceptor.reset();
        }
        _ios.clear();
    }

    HttpServerStats Stats() const override {
        HttpServerStats out;
        {
            std::lock_guard lock(_connectionsMutex);
            out.OpenConnections = _live;
        }
        out.Handshakes = _handshakes.load();
        out.Shed = _shed.load();
        return out;
    }

    // For the connections.
    const HttpServerOptions& Options() const { return _options; }
    HttpAsio::ssl::context& TlsContext() { return *_tls; }
    bool Stopping() const { return _stopping; }
    void CountHandshake() { ++_handshakes; }
    bool PostWork(std::function<void()> pTask) { return _workers.Post(std::move(pTask)); }

    void Register(const std::shared_ptr<HttpServerConnection>& pConnection) {
        std::lock_guard lock(_connectionsMutex);
        HttpServerConnection::Entry entry{pConnection.get(), pConnection};
        pConnection->AllAt = _all.insert(_all.end(), entry);
        pConnection->IdleAt = _idle.insert(_idle.end(), entry);
        pConnection->Listed = pConnection->Idle = true;
        ++_live;
    }

    void Unregister(HttpServerConnection* pConnection) {
        std::lock_guard lock(_connectionsMutex);
        UnlistLocked(pConnection);
    }

    // Idle: waiting for the first byte of a request. The list runs from the longest idle.
    void SetIdle(HttpServerConnection* pConnection, bool pIdle) {
        std::lock_guard lock(_connectionsMutex);
        if (!pConnection->Listed || pConnection->Idle == pIdle) return;
        if (pIdle) {
            pConnection->IdleAt = _idle.insert(_idle.end(), *pConnection->AllAt);
        } else {
            _idle.erase(pConnection->IdleAt);
        }
        pConnection->Idle = pIdle;
    }

    const HttpServer::Handler& Handler() const { return _handler; }
    const HttpServer::InlineHandler& Inline() const { return _inline; }
    const std::string& BundlesRoot() const { return _bundlesRoot; }

private:
    bool InitTls() {
        namespace ssl = HttpAsio::ssl;
        _tls.emplace(ssl::context::tls_server);
        auto& ctx = *_tls;
        ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                        ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::no_compression |
                        ssl::context::single_dh_use);
        SSL_CTX* native = ctx.native_handle();
        SSL_CTX_set_options(native, SSL_OP_NO_RENEGOTIATION);
        SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
        // TLS 1.2 offers forward-secret AEAD suites only, in the server's order (a client's
        // preference never picks a weaker one first); ChaCha20 stays ahead of AES-256 for phones
        // without AES hardware.
        SSL_CTX_set_options(native, SSL_OP_CIPHER_SERVER_PREFERENCE);
        if (SSL_CTX_set_cipher_list(native,
                                    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305") != 1)
            return false;
        SSL_CTX_set1_groups_list(native, "X25519:prime256v1:secp384r1");
        HttpErrorCode error;
        ctx.use_certificate_chain_file(_options.CertFile, error);
        if (error) return false;
        ctx.use_private_key_file(_options.KeyFile, ssl::context::pem, error);
        if (error) return false;
        return SSL_CTX_check_private_key(native) == 1;
    }

    void Accept();
    void OnAccept(const HttpErrorCode& pError, HttpTcp::socket pSocket);

    // Closes the connection idle the longest; false when none is idle.
    bool ShedOldestIdle() {
        std::shared_ptr<HttpServerConnection> victim;
        {
            std::lock_guard lock(_connectionsMutex);
            for (auto& entry : _idle) {
                victim = entry.Weak.lock();
                if (!victim) continue;  // being destroyed: it unlists itself
                UnlistLocked(victim.get());
                break;
            }
        }
        if (!victim) return false;
        ++_shed;
        victim->Shed();
        return true;
    }

    void UnlistLocked(HttpServerConnection* pConnection) {
        if (!pConnection->Listed) return;
        if (pConnection->Idle) _idle.erase(pConnection->IdleAt);
        _all.erase(pConnection->AllAt);
        pConnection->Listed = pConnection->Idle = false;
        --_live;
    }

    HttpServerOptions _options;
    HttpServer::Handler _handler;
    HttpServer::InlineHandler _inline;
    std::string _bundlesRoot;
    std::optional<HttpAsio::ssl::context> _tls;

    mutable std::mutex _connectionsMutex;
    std::list<HttpServerConnection::Entry> _all, _idle;
    size_t _live = 0;
    std::atomic<uint64_t> _handshakes{0}, _shed{0};
    std::atomic<bool> _stopping{false};

    HttpServerWorkers _workers;
    int _ioThreadCount = 2;
    int _port = 0;
    std::vector<std::unique_ptr<HttpAsio::io_context>> _ios;
    std::vector<HttpAsio::executor_work_guard<HttpAsio::io_context::executor_type>> _guards;
    size_t _nextLoop = 0;  // the acceptor's strand only
    std::unique_ptr<HttpTcp::acceptor> _acceptor;
    std::unique_ptr<HttpAsio::steady_timer> _retry;
    std::vector<std::thread> _ioThreads;
};

template <bool TLS>
class HttpServerSession final : public HttpServerConnection,
                                public std::enable_shared_from_this<HttpServerSession<TLS>> {
    using Stream =
        std::conditional_t<TLS, HttpBeast::ssl_stream<HttpBeast::tcp_stream>, HttpBeast::tcp_stream>;

public:
    template <class... Args>
    HttpServerSession(BeastHttpServer& pServer, std::string pRemote, Args&&... pArgs)
        : _server(pServer), _remote(std::move(pRemote)), _stream(std::forward<Args>(pArgs)...) {}

    ~HttpServerSession() override { _server.Unregister(this); }

    // A fresh connection counts as idle until its first byte.
    void Begin() {
        HttpAsio::dispatch(_stream.get_executor(), [self = this->shared_from_this()] {
            self->WaitForBytes(Seconds(self->_server.Options().KeepAliveSeconds));
        });
    }

    void Shed() override {
        HttpAsio::post(_stream.get_executor(), [self = this->shared_from_this()] { self->Close(); });
    }

private:
    // Every asynchronous step completes into a member through this one handler type, so that
    // each composed operation is compiled once per stream rather than once per lambda.
    using Step = void (HttpServerSession::*)(const HttpErrorCode&, size_t);
    struct Then {
        std::shared_ptr<HttpServerSession> Self;
        Step Next;
        void operator()(const HttpErrorCode& pError, size_t pBytes) const { ((*Self).*Next)(pError, pBytes); }
    };
    Then Continue(Step pNext) { return Then{this->shared_from_this(), pNext}; }

    static std::chrono::seconds Seconds(int pSeconds) { return std::chrono::seconds(std::max(1, pSeconds)); }
    HttpBeast::tcp_stream& Tcp() { return HttpBeast::get_lowest_layer(_stream); }

    // From a request's first byte: the handshake (on a fresh connection), its head and body.
    void StartDeadline() {
        _deadline = std::chrono::steady_clock::now() + Seconds(_server.Options().RequestSeconds);
        Tcp().expires_at(_deadline);
    }

    void WaitForBytes(std::chrono::seconds pIdle) {
        Tcp().expires_after(pIdle);
        auto space = _buffer.prepare(4096);
        // Before the handshake the bytes are read from the socket and handed to it.
        if constexpr (TLS) {
            if (!_handshaken) return Tcp().async_read_some(space, Continue(&HttpServerSession::OnFirstBytes));
        }
        _stream.async_read_some(space, Continue(&HttpServerSession::OnFirstBytes));
    }

    void OnFirstBytes(const HttpErrorCode& pError, size_t pRead) {
        if (pError || pRead == 0) return Close();
        _buffer.commit(pRead);
        _server.SetIdle(this, false);
        StartDeadline();
        if constexpr (TLS) {
            if (!_handshaken) {
                return _stream.async_handshake(HttpAsio::ssl::stream_base::server, _buffer.data(),
                                               Continue(&HttpServerSession::OnHandshake));
            }
        }
        ReadHead();
    }

    void OnHandshake(const HttpErrorCode& pError, size_t pUsed) {
        if (pError) return Close();
        _buffer.consume(pUsed);
        _handshaken = true;
        _server.CountHandshake();
        ReadHead();
    }

    void ReadHead() {
        _parser.emplace();
        _parser->header_limit(static_cast<std::uint32_t>(HTTP_SERVER_HEADER_LIMIT));
        _parser->body_limit(_server.Options().BodyLimit);
        HttpProto::async_read_header(_stream, _buffer, *_parser, Continue(&HttpServerSession::OnHead));
    }

    void OnHead(const HttpErrorCode& pError, size_t) {
        if (pError) return OnReadError(pError);
        const auto& message = _parser->get();
        if (message.target().size() > HTTP_SERVER_TARGET_LIMIT) return Refuse(414);
        if (!HttpServerKnownMethod(message.method_string())) return Refuse(400);
        auto expect = message[HttpProto::field::expect];
        if (!_parser->is_done() && message.version() == 11 && ToLower(expect) == "100-continue") {
            static const std::string CONTINUE = "HTTP/1.1 100 Continue\r\n\r\n";
            Tcp().expires_after(Seconds(HTTP_SERVER_WRITE_SECONDS));
            return HttpAsio::async_write(_stream, HttpAsio::buffer(CONTINUE),
                                         Continue(&HttpServerSession::OnContinueSent));
        }
        ReadBody();
    }

    void OnContinueSent(const HttpErrorCode& pError, size_t) {
        if (pError) return Close();
        // The body counts against the request's deadline.
        Tcp().expires_at(_deadline);
        ReadBody();
    }

    void ReadBody() {
        if (_parser->is_done()) return Dispatch();
        HttpProto::async_read(_stream, _buffer, *_parser, Continue(&HttpServerSession::OnBody));
    }

    void OnBody(const HttpErrorCode& pError, size_t) {
        if (pError) return OnReadError(pError);
        Dispatch();
    }

    void OnReadError(const HttpErrorCode& pError) {
        if (pError == HttpProto::error::body_limit) return Refuse(413);
        // Anything else the parser refuses is a malformed request; the rest is the transport
        // (a time-out, the peer gone, a shed).
        if (pError.category() == HttpProto::make_error_code(HttpProto::error::bad_method).category() &&
            pError != HttpProto::error::end_of_stream && pError != HttpProto::error::partial_message)
            return Refuse(400);
        Close();
    }

    static std::string PathOf(std::string_view pTarget) {
        return UrlDecode(pTarget.substr(0, pTarget.find('?')), false);
    }

    void Log(const std::string& pMethod, const std::string& pPath, int pStatus) {
        // The path only: queries may carry member tokens.
        if (_server.Options().LogRequests) LogInfo(pMethod + " " + pPath + " " + std::to_string(pStatus));
    }

    // Answers an error the listener itself found, then closes: the rest of the request is
    // never read.
    void Refuse(int pStatus) {
        std::string method, path;
        if (_parser) {
            method = std::string(_parser->get().method_string());
            path = PathOf(_parser->get().target());
        }
        Log(method, path, pStatus);
        HttpResponse res;
        res.Status = pStatus;
        _parser.reset();
        _refused = true;
        Write(HttpServerRender(std::move(res), false, false, 0, TLS));
    }

    // After a refusal, the client may still be sending what was refused: closing with unread
    // bytes would reset the connection and could lose the reply. So the sending side closes
    // first and a little more is read and dropped, never the whole of a huge body.
    void Linger() {
        HttpErrorCode ignored;
        Tcp().socket().shutdown(HttpTcp::socket::shutdown_send, ignored);
        Tcp().expires_after(std::chrono::seconds(2));
        _buffer.clear();
        Drain();
    }

    void Drain() {
        Tcp().async_read_some(_buffer.prepare(64 * 1024), Continue(&HttpServerSession::OnDrained));
    }

    void OnDrained(const HttpErrorCode& pError, size_t pRead) {
        _drained += pRead;
        if (pError || _drained >= HTTP_SERVER_LINGER_BYTES) return Close();
        Drain();
    }

    void Dispatch() {
        auto& message = _parser->get();
        HttpRequest req;
        req.Method = std::string(message.method_string());
        std::string_view target = message.target();
        size_t question = target.find('?');
        req.Path = UrlDecode(target.substr(0, question), false);
        if (question != std::string_view::npos) req.Query = ParseForm(target.substr(question + 1));
        req.RemoteAddr = _remote;
        req.Headers.reserve(static_cast<size_t>(std::distance(message.begin(), message.end())));
        for (const auto& field : message)
            req.Headers.emplace_back(ToLower(field.name_string()), field.value());
        req.Body = std::move(message.body());
        if (StartsWith(ToLower(message[HttpProto::field::content_type]), "application/x-www-form-urlencoded"))
            for (auto& pair : ParseForm(req.Body)) req.Query.push_back(std::move(pair));
        bool keepAlive = message.keep_alive();
        _parser.reset();

        if (const auto& quick = _server.Inline(); quick && !IsBundlePath(req)) {
            HttpResponse res;
            bool answered = false;
            try {
                answered = quick(req, res);
            } catch (...) {
                answered = false;  // the worker answers it, with the handler's own error reply
            }
            if (answered) {
                Log(req.Method, req.Path, res.Status);
                bool keep = keepAlive && !_server.Stopping();
                return Write(HttpServerRender(std::move(res), keep, req.Method == "HEAD",
                                              _server.Options().KeepAliveSeconds, TLS));
            }
        }

        auto self = this->shared_from_this();
        bool posted = _server.PostWork([self, req = std::move(req), keepAlive]() mutable {
            HttpResponse res;
            if (!self->ServeBundle(req, res)) {
                try {
                    self->_server.Handler()(req, res);
                } catch (...) {
                    res = HttpResponse();
                    res.Status = 500;
                    res.Body = HttpServerErrorBody(500, "The request could not be completed.");
                }
            }
            self->Log(req.Method, req.Path, res.Status);
            bool keep = keepAlive && !self->_server.Stopping();
            auto wire = std::make_shared<HttpServerWire>(HttpServerRender(
                std::move(res), keep, req.Method == "HEAD", self->_server.Options().KeepAliveSeconds, TLS));
            HttpAsio::post(self->_stream.get_executor(),
                           [self, wire]() mutable { self->Write(std::move(*wire)); });
        });
        if (!posted) Close();
    }

    bool IsBundlePath(const HttpRequest& pReq) const {
        return !_server.BundlesRoot().empty() && StartsWith(pReq.Path, "/bundles/");
    }

    bool ServeBundle(const HttpRequest& pReq, HttpResponse& pRes) {
        const std::string& root = _server.BundlesRoot();
        if (root.empty() || (pReq.Method != "GET" && pReq.Method != "HEAD") ||
            !StartsWith(pReq.Path, "/bundles/"))
            return false;
        std::string file = HttpServerBundleFile(root, std::string_view(pReq.Path).substr(9));
        if (file.empty()) return false;  // the handler answers (404)
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        pRes.Status = 200;
        pRes.ContentType = HttpServerFileType(file);
        pRes.Body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }

    void Write(HttpServerWire&& pWire) {
        _out = std::move(pWire);
        const std::string& payload = _out.Payload();
        // Big files get longer than small replies; slow phones still finish.
        Tcp().expires_after(std::chrono::seconds(HTTP_SERVER_WRITE_SECONDS + payload.size() / (256 * 1024)));
        const Then written = Continue(&HttpServerSession::OnWritten);
        if (_out.HeadOnly || payload.empty())
            return HttpAsio::async_write(_stream, HttpAsio::buffer(_out.Head), written);
        if constexpr (TLS) {
            // The TLS layer writes one buffer at a time (a gathered write of a head and a big
            // body stops after the head), and copies small ones into one record anyway.
            if (payload.size() <= HTTP_SERVER_COALESCE_BYTES) {
                _out.Head += payload;
                return HttpAsio::async_write(_stream, HttpAsio::buffer(_out.Head), written);
            }
            HttpAsio::async_write(_stream, HttpAsio::buffer(_out.Head),
                                  Continue(&HttpServerSession::OnHeadWritten));
        } else {
            std::array<HttpAsio::const_buffer, 2> buffers{HttpAsio::buffer(_out.Head),
                                                          HttpAsio::buffer(payload)};
            HttpAsio::async_write(_stream, buffers, written);
        }
    }

    void OnHeadWritten(const HttpErrorCode& pError, size_t pBytes) {
        if (pError) return OnWritten(pError, pBytes);
        HttpAsio::async_write(_stream, HttpAsio::buffer(_out.Payload()),
                              Continue(&HttpServerSession::OnWritten));
    }

    void OnWritten(const HttpErrorCode& pError, size_t) {
        bool close = pError || _out.Close || _server.Stopping();
        _out = HttpServerWire();
        if (_refused && !pError && !_server.Stopping()) return Linger();
        if (close) return Close();
        if (_buffer.size() > 0) {
            // A pipelined request is already here.
            StartDeadline();
            return ReadHead();
        }
        _server.SetIdle(this, true);
        WaitForBytes(Seconds(_server.Options().KeepAliveSeconds));
    }

    void Close() {
        if (_closed) return;
        _closed = true;
        _server.Unregister(this);
        HttpErrorCode ignored;
        Tcp().socket().shutdown(HttpTcp::socket::shutdown_both, ignored);
        Tcp().close();
    }

    BeastHttpServer& _server;
    std::string _remote;
    Stream _stream;
    HttpBeast::flat_buffer _buffer;
    std::optional<HttpProto::request_parser<HttpProto::string_body>> _parser;
    HttpServerWire _out;
    std::chrono::steady_clock::time_point _deadline;
    size_t _drained = 0;
    bool _handshaken = false;
    bool _refused = false;
    bool _closed = false;
};

void BeastHttpServer::Accept() {
    if (_stopping) return;
    auto& loop = *_ios[_nextLoop++ % _ios.size()];
    _acceptor->async_accept(HttpAsio::make_strand(loop),
                            [this](const HttpErrorCode& pError, HttpTcp::socket pSocket) {
                                OnAccept(pError, std::move(pSocket));
                            });
}

void BeastHttpServer::OnAccept(const HttpErrorCode& pError, HttpTcp::socket pSocket) {
    if (_stopping || pError == HttpAsio::error::operation_aborted) return;
    if (pError) {
        // Out of descriptors or memory: make room and try again shortly rather than spin.
        ShedOldestIdle();
        if (!_retry) _retry = std::make_unique<HttpAsio::steady_timer>(_acceptor->get_executor());
        _retry->expires_after(std::chrono::milliseconds(20));
        _retry->async_wait([this](const HttpErrorCode& pWait) {
            if (!pWait) Accept();
        });
        return;
    }
    bool room = Stats().OpenConnections < std::max<size_t>(1, _options.MaxConnections) || ShedOldestIdle();
    HttpErrorCode error;
    auto remote = pSocket.remote_endpoint(error);
    if (!room || error) {
        // Every connection is busy with a request: this one waits its turn in no queue.
        pSocket.close(error);
        return Accept();
    }
    pSocket.set_option(HttpTcp::no_delay(true), error);  // small replies leave at once
    std::string address = remote.address().to_string();
    if (_options.Tls) {
        auto session =
            std::make_shared<HttpServerSession<true>>(*this, std::move(address), std::move(pSocket), *_tls);
        Register(session);
        session->Begin();
    } else {
        auto session =
            std::make_shared<HttpServerSession<false>>(*this, std::move(address), std::move(pSocket));
        Register(session);
        session->Begin();
    }
    Accept();
}

}  // namespace

std::unique_ptr<HttpServer> HttpServer::Create(const HttpServerOptions& pOptions, Handler pHandler,
                                               std::string* pError, InlineHandler pInline) {
    auto server = std::make_unique<BeastHttpServer>(pOptions, std::move(pHandler), std::move(pInline));
    if (!server->Init(pError)) return nullptr;
    return server;
}

}  // namespace QelServer
