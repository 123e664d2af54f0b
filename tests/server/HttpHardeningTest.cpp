// The listener under hostile or heavy use: huge bodies are refused without being read, idle and
// trickling connections do not starve a normal client, a kept-alive connection is not
// re-handshaken, and past the connection cap the longest idle connection makes room.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/DataDir.h"
#include "server/HttpServer.h"
#include "tests/server/TestClient.h"
#include "tests/support/TempFolder.h"

using QelServer::HttpServer;
using QelServer::HttpServerOptions;

namespace {

// "hello, shared body" gzip-compressed.
const unsigned char HARDENING_GZIP[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03,
                                        0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0xd7, 0x51, 0x28, 0xce, 0x48,
                                        0x2c, 0x4a, 0x4d, 0x51, 0x48, 0xca, 0x4f, 0xa9, 0x04, 0x00,
                                        0x2a, 0x14, 0x85, 0x13, 0x12, 0x00, 0x00, 0x00};

// A server on a free port with a few routes of its own; TLS with a certificate made for the run.
class HardeningServer {
public:
    explicit HardeningServer(bool pTls, const std::function<void(HttpServerOptions&)>& pTune = {}) {
        HttpServerOptions options;
        options.Tls = pTls;
        options.LogRequests = false;
        QelServer::DataDir dir{_folder.Path()};
        std::string error;
        // The authority file is set only with TLS, and Client() relies on that: an empty _ca makes
        // it a plain HTTP client.
        if (pTls) {
            EXPECT_TRUE(QelServer::EnsureCertificates(dir, "127.0.0.1", &error)) << error;
            options.CertFile = dir.CertFile();
            options.KeyFile = dir.KeyFile();
            _ca = dir.CaFile();
        }
        // Runs after the defaults and before the server is created, so a test can override any
        // option set above.
        if (pTune) pTune(options);
        _server = HttpServer::Create(
            options,
            [this](const QelServer::HttpRequest& pReq, QelServer::HttpResponse& pRes) {
                // Counted before any route is chosen, so a count of 0 proves that no request got
                // as far as the handler.
                ++Handled;
                if (pReq.Path == "/gzip") {
                    // The size is passed explicitly because the data contains zero bytes, at which
                    // a string built from the pointer alone would end.
                    pRes.SharedBody = std::make_shared<const std::string>(
                        reinterpret_cast<const char*>(HARDENING_GZIP), sizeof HARDENING_GZIP);
                    pRes.ContentType = "text/plain";
                    pRes.Headers.emplace_back("Content-Encoding", "gzip");
                    pRes.Headers.emplace_back("X-Check", "kept");
                } else if (pReq.Path == "/empty") {
                    // The body stays empty on purpose: the shape test expects the server to fill
                    // in its JSON error text.
                    pRes.Status = 404;
                } else if (pReq.Path == "/throw") {
                    throw std::runtime_error("handler failure");
                } else {
                    // Reports the number of body bytes received, so a test can tell that a body
                    // arrived whole; five bytes give "body":5.
                    pRes.Body = "{\"status\":\"ok\",\"body\":" + std::to_string(pReq.Body.size()) + "}";
                }
            },
            &error);
        EXPECT_TRUE(_server) << error;
        if (!_server) return;
        EXPECT_TRUE(_server->Bind(&error)) << error;
        _server->Start();
    }
    ~HardeningServer() {
        // The handler captures this object, so the server is stopped here, while the counter and
        // the other members still exist.
        if (_server) _server->Stop();
    }

    HttpServer& Server() { return *_server; }
    int Port() const { return _server->Port(); }
    QelServerTest::TestClient Client() const {
        return QelServerTest::TestClient("127.0.0.1", Port(), _ca, !_ca.empty());
    }
    const std::string& CaFile() const { return _ca; }

    // Waits (bounded) until the server counts that many open connections.
    bool AwaitOpen(size_t pCount) {
        // At most 2000 waits of 5 ms, about ten seconds. The count is read again afterwards, so
        // running out of time shows as false.
        for (int i = 0; i < 2000 && _server->Stats().OpenConnections != pCount; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return _server->Stats().OpenConnections == pCount;
    }

    std::atomic<int> Handled{0};

private:
    QelTest::TempFolder _folder;
    std::string _ca;
    std::unique_ptr<HttpServer> _server;
};

// A plain TCP connection to the server.
class HardeningSocket {
public:
    explicit HardeningSocket(int pPort) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(pPort));
        // Ten seconds for each send and receive, so that a reply that never comes fails the test
        // instead of hanging it.
        timeval wait{10, 0};
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ::setsockopt(_fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~HardeningSocket() {
        if (_fd >= 0) ::close(_fd);
    }
    // The destructor closes the descriptor; a copy would close it a second time.
    HardeningSocket(const HardeningSocket&) = delete;
    HardeningSocket& operator=(const HardeningSocket&) = delete;

    bool Connected() const { return _connected; }
    int Fd() const { return _fd; }
    bool Send(const std::string& pText) {
        size_t sent = 0;
        while (sent < pText.size()) {
            // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns writing to a
            // closed connection into an error return, where a SIGPIPE would end the test program.
            ssize_t n = ::send(_fd, pText.data() + sent, pText.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // Reads until the text holds pUntil, or the peer closes (then true with "" for pUntil).
    std::string Read(const std::string& pUntil = "") {
        std::string out;
        char chunk[4096];
        // The search covers all the text so far, so a marker split across two reads is still
        // found. The result may run past the marker when more had already arrived.
        while (pUntil.empty() || out.find(pUntil) == std::string::npos) {
            ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            out.append(chunk, static_cast<size_t>(n));
        }
        return out;
    }
    // True when the server closed this connection (waits up to the receive time-out).
    bool ClosedByPeer() {
        char c;
        // Only an orderly close gives 0. A time-out, a reset or a waiting byte all give false, so
        // a reply has to be read in full before asking.
        return ::recv(_fd, &c, 1, 0) == 0;
    }

private:
    int _fd = -1;
    bool _connected = false;
};

std::string HardeningReadReply(HardeningSocket& pSocket) {
    std::string text = pSocket.Read("\r\n\r\n");
    size_t length = text.find("Content-Length: ");
    if (length == std::string::npos) return text;
    // 16 is the length of "Content-Length: ", and stoul stops by itself at the line end after the
    // digits.
    size_t size = std::stoul(text.substr(length + 16));
    // Part or all of the body may have come in together with the head, so the loop below asks only
    // for what is still short of this position plus the declared size.
    size_t bodyAt = text.find("\r\n\r\n") + 4;
    while (text.size() < bodyAt + size) {
        std::string more = pSocket.Read();
        if (more.empty()) break;
        text += more;
    }
    return text;
}

// A TLS connection made with OpenSSL directly, for clients that misbehave on purpose.
class HardeningTlsSocket {
public:
    HardeningTlsSocket(SSL_CTX* pContext, int pPort) : _socket(pPort) {
        if (!_socket.Connected()) return;
        _ssl = SSL_new(pContext);
        SSL_set_fd(_ssl, _socket.Fd());
        _ready = SSL_connect(_ssl) == 1;
    }
    ~HardeningTlsSocket() {
        // Freed before the member socket closes its descriptor. SSL_set_fd does not hand over
        // ownership, so the descriptor is closed just once.
        if (_ssl) SSL_free(_ssl);
    }
    bool Ready() const { return _ready; }
    bool Write(const std::string& pText) {
        return _ready && SSL_write(_ssl, pText.data(), static_cast<int>(pText.size())) ==
                             static_cast<int>(pText.size());
    }
    // True once the server has closed (a read ends without data).
    bool Closed() {
        // Stays true once a close has been seen, so callers can count closed connections anew in
        // each round.
        if (!_ready) return true;
        pollfd p{_socket.Fd(), POLLIN, 0};
        // A poll without waiting keeps a silent connection from holding up the others that are
        // checked in the same loop.
        if (::poll(&p, 1, 0) <= 0) return false;
        char c;
        int n = SSL_read(_ssl, &c, 1);
        if (n <= 0) _ready = false;
        return n <= 0;
    }

private:
    HardeningSocket _socket;
    SSL* _ssl = nullptr;
    bool _ready = false;
};

}  // namespace

TEST(HttpHardeningTest, BodiesPastTheLimitAreRefusedWithoutBeingRead) {
    HardeningServer service(false);
    const size_t total = 50u * 1024 * 1024;
    struct Case {
        const char* Name;
        std::string Head;
        bool Stream;  // sends the body in chunks, on and on
    } cases[] = {
        {"chunked", "POST /upload HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", true},
        {"declared length",
         "POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(total) + "\r\n\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        HardeningSocket socket(service.Port());
        ASSERT_TRUE(socket.Connected());
        ASSERT_TRUE(socket.Send(c.Head));
        std::atomic<size_t> sent{0};
        // The body is sent from a second thread so that the reply can be read while sending is
        // still going on.
        std::thread sender([&] {
            // With a declared length no body byte is sent at all, so the refusal has to come from
            // the header alone.
            if (!c.Stream) return;
            std::string chunk(64 * 1024, 'x');
            // Chunk sizes are hexadecimal: 10000 is 65536, the 64 KiB of the chunk. The full 50
            // MiB would take 800 of them.
            std::string framed = "10000\r\n" + chunk + "\r\n";
            while (sent < total && socket.Send(framed)) sent += chunk.size();
        });
        // The quote and brace that end the JSON error body mark the end of the reply.
        std::string reply = socket.Read("\"}");
        // The thread uses the socket and the counter of this pass, so it must finish before they
        // are checked and go out of scope.
        sender.join();
        EXPECT_EQ(reply.rfind("HTTP/1.1 413 Payload Too Large\r\n", 0), 0u) << reply.substr(0, 200);
        EXPECT_NE(reply.find("Connection: close"), std::string::npos);
        EXPECT_NE(reply.find(R"({"code":413,"title":"Payload Too Large","detail":"Payload Too Large"})"),
                  std::string::npos)
            << reply;
        EXPECT_LT(sent.load(), total) << "the whole body was taken in";
        EXPECT_TRUE(socket.ClosedByPeer());
    }
    EXPECT_EQ(service.Handled.load(), 0);
}

TEST(HttpHardeningTest, IdleAndTricklingConnectionsDoNotStarveANormalClient) {
    HardeningServer service(true, [](HttpServerOptions& pOptions) {
        // Sixty seconds keep the silent connections open for the whole test, while the
        // three-second limit on a single request is what the trickling ones run into.
        pOptions.KeepAliveSeconds = 60;
        pOptions.RequestSeconds = 3;
    });
    std::vector<std::unique_ptr<HardeningSocket>> idle;
    for (int i = 0; i < 1000; ++i) {
        // These connect over TCP and never begin a TLS handshake.
        idle.push_back(std::make_unique<HardeningSocket>(service.Port()));
        ASSERT_TRUE(idle.back()->Connected()) << i;
    }
    // The context loads no authority and keeps OpenSSL's client default of not verifying, so the
    // handshake works with the certificate made for the run.
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    std::vector<std::unique_ptr<HardeningTlsSocket>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<HardeningTlsSocket>(context.get(), service.Port()));
        ASSERT_TRUE(slow.back()->Ready()) << i;
        // The request line alone, without the blank line that would end the head.
        ASSERT_TRUE(slow.back()->Write("GET /health HTTP/1.1\r\n"));
    }
    // A header line a second each: never a whole request, always a little activity.
    std::atomic<bool> done{false};
    std::atomic<int> dropped{0};
    std::thread trickle([&] {
        // Ends as soon as all 64 are dropped, or after 30 rounds of a second each if the server
        // never drops them.
        for (int round = 0; round < 30 && dropped < 64; ++round) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            int closed = 0;
            for (size_t i = 0; i < slow.size(); ++i) {
                if (slow[i]->Closed()) {
                    ++closed;
                    continue;
                }
                slow[i]->Write("X-Trickle-" + std::to_string(round) + ": " + std::to_string(i) + "\r\n");
            }
            dropped = closed;
        }
        done = true;
    });
    // The first trickled lines go out after one second, so at 1.5 seconds the slow requests are
    // under way when the normal client asks.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    QelServerTest::Reply reply = service.Client().Get("/health");
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, "{\"status\":\"ok\",\"body\":0}");
    // Joined before the count is checked, and before the connections the thread works on are
    // destroyed.
    trickle.join();
    EXPECT_EQ(dropped.load(), 64) << "a request that never ends is dropped at its deadline";
    // The idle ones are within their idle time and still open.
    EXPECT_GE(service.Server().Stats().OpenConnections, 1000u);
}

TEST(HttpHardeningTest, AKeptAliveConnectionServesManyRequestsOnOneHandshake) {
    HardeningServer service(true);
    httplib::SSLClient client("127.0.0.1", service.Port());
    // The certificate was issued by the run's own authority, so verification needs that file.
    client.set_ca_cert_path(service.CaFile().c_str());
    client.enable_server_certificate_verification(true);
    client.set_keep_alive(true);
    for (int i = 0; i < 250; ++i) {
        auto result = client.Get("/health");
        ASSERT_TRUE(result) << i;
        ASSERT_EQ(result->status, 200) << i;
        // A reply announcing a close would force a new connection and with it a second handshake.
        ASSERT_NE(result->get_header_value("Connection"), "close") << i;
    }
    EXPECT_EQ(service.Server().Stats().Handshakes, 1u);
}

TEST(HttpHardeningTest, PastTheConnectionCapTheLongestIdleIsShed) {
    HardeningServer service(false, [](HttpServerOptions& pOptions) {
        pOptions.MaxConnections = 4;
        pOptions.KeepAliveSeconds = 60;
    });
    // The oldest connection is busy with a request it has not finished: not idle, so not shed.
    HardeningSocket busy(service.Port());
    ASSERT_TRUE(busy.Send("GET /health HTTP/1.1\r\n"));
    // A connect can succeed before the server has accepted the connection. Waiting for the count
    // after each one fixes the order in which the server sees them, and that order decides which
    // is the longest idle.
    ASSERT_TRUE(service.AwaitOpen(1));
    std::vector<std::unique_ptr<HardeningSocket>> idle;
    for (size_t i = 0; i < 3; ++i) {
        idle.push_back(std::make_unique<HardeningSocket>(service.Port()));
        // The busy connection is the first, so the count goes 2, 3, 4 and reaches the cap with the
        // last idle one.
        ASSERT_TRUE(service.AwaitOpen(2 + i));
    }
    // The fifth connection, one above the cap of 4.
    HardeningSocket latest(service.Port());
    ASSERT_TRUE(latest.Connected());
    EXPECT_TRUE(idle[0]->ClosedByPeer()) << "the longest idle makes room";
    EXPECT_EQ(service.Server().Stats().Shed, 1u);
    const std::string request = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
    // Completing the request begun earlier shows that the busy connection was left alone, though
    // it is older than the one that was shed.
    ASSERT_TRUE(busy.Send("Host: x\r\n\r\n"));
    EXPECT_EQ(HardeningReadReply(busy).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    for (HardeningSocket* s : {idle[1].get(), idle[2].get(), &latest}) {
        ASSERT_TRUE(s->Send(request));
        EXPECT_EQ(HardeningReadReply(*s).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    }
}

TEST(HttpHardeningTest, RepliesKeepTheirShapeAndTheHandlersHeaders) {
    HardeningServer service(false);
    auto client = service.Client();
    QelServerTest::Reply gzip = client.Get("/gzip");
    EXPECT_EQ(gzip.Status, 200);
    // The client has already unpacked the body, while the header still shows how it was sent.
    EXPECT_EQ(gzip.Body, "hello, shared body");
    EXPECT_EQ(gzip.Header("X-Check"), "kept");
    EXPECT_EQ(gzip.Header("Content-Encoding"), "gzip");
    struct Case {
        const char* Path;
        int Status;
        std::string Body;
    } cases[] = {
        {"/empty", 404, R"({"code":404,"title":"Not Found","detail":"Not Found"})"},
        {"/throw", 500,
         R"({"code":500,"title":"Internal Server Error","detail":"The request could not be completed."})"},
    };
    // An empty error reply gets a JSON body made from its status. For a thrown exception the
    // detail is a fixed sentence, so the text "handler failure" does not reach the client.
    for (const auto& c : cases) {
        QelServerTest::Reply reply = client.Get(c.Path);
        EXPECT_EQ(reply.Status, c.Status) << c.Path;
        EXPECT_EQ(reply.Body, c.Body) << c.Path;
        EXPECT_EQ(reply.ContentType, "application/json") << c.Path;
    }
    // On one connection: an expected continuation, a HEAD without its body, a pipelined pair,
    // and a method the service does not take.
    HardeningSocket socket(service.Port());
    ASSERT_TRUE(
        socket.Send("POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n"));
    // An exact comparison: nothing but the interim reply may arrive before the five body bytes are
    // sent.
    EXPECT_EQ(socket.Read("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(socket.Send("12345"));
    std::string echo = HardeningReadReply(socket);
    EXPECT_NE(echo.find("{\"status\":\"ok\",\"body\":5}"), std::string::npos) << echo;
    ASSERT_TRUE(
        socket.Send("HEAD /health HTTP/1.1\r\nHost: x\r\n\r\nGET /health HTTP/1.1\r\nHost: x\r\n\r\n"));
    // Only the GET reply has a body, so this marker cannot match before the second reply has come
    // in.
    std::string both = socket.Read("\"body\":0}");
    EXPECT_EQ(both.find("HTTP/1.1 200 OK\r\n"), 0u) << both;
    // Starting at 10 skips the first status line, so a match means a second one.
    EXPECT_NE(both.find("HTTP/1.1 200 OK\r\n", 10), std::string::npos) << both;
    // First and last occurrence at the same place means the body appears once.
    EXPECT_EQ(both.find("{\"status\""), both.rfind("{\"status\"")) << "one body, the GET's";
    ASSERT_TRUE(socket.Send("BREW /pot HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(HardeningReadReply(socket).rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u);
}

TEST(HttpHardeningTest, IdleConnectionsCloseAfterTheKeepAliveTime) {
    // One second of idle time, well below the ten seconds a socket here waits for the close.
    HardeningServer service(false, [](HttpServerOptions& pOptions) { pOptions.KeepAliveSeconds = 1; });
    HardeningSocket silent(service.Port());
    HardeningSocket served(service.Port());
    ASSERT_TRUE(served.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n"));
    std::string reply = HardeningReadReply(served);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    // The configured time is also announced to the client in the reply.
    EXPECT_NE(reply.find("Keep-Alive: timeout=1"), std::string::npos) << reply;
    EXPECT_TRUE(silent.ClosedByPeer()) << "a connection that never sends a byte";
    EXPECT_TRUE(served.ClosedByPeer()) << "a kept-alive connection without a next request";
    // The server's own count must drop to 0 as well, not just the two sockets see a close.
    EXPECT_TRUE(service.AwaitOpen(0));
}
