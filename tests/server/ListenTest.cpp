// The listener owns its port: a port another socket listens on is refused with the reason,
// while a port the last run left behind with lingering connections binds again.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "server/HttpServer.h"
#include "tests/server/TestClient.h"

using QelServer::HttpServer;
using QelServer::HttpServerOptions;

namespace {

std::unique_ptr<HttpServer> PlainServer(int pPort) {
    HttpServerOptions options;
    options.Port = pPort;
    options.Tls = false;
    options.LogRequests = false;
    std::string error;
    auto server = HttpServer::Create(
        options,
        [](const QelServer::HttpRequest&, QelServer::HttpResponse& pRes) {
            pRes.Status = 200;
            pRes.Body = "ok";
        },
        &error);
    EXPECT_TRUE(server) << error;
    return server;
}

// A listening socket of another program, made the way cpp-httplib's default makes them: with
// SO_REUSEPORT, which would let any later socket with the same option share the port.
class ForeignListener {
public:
    ForeignListener() {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(_fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(_fd, 4) == 0 &&
            ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            _port = ntohs(address.sin_port);
    }
    ~ForeignListener() { ::close(_fd); }
    int Port() const { return _port; }

private:
    int _fd = -1;
    int _port = 0;
};

void ExpectRefused(int pPort) {
    auto second = PlainServer(pPort);
    ASSERT_TRUE(second);
    std::string error;
    EXPECT_FALSE(second->Bind(&error));
    std::string port = std::to_string(pPort);
    EXPECT_NE(error.find("127.0.0.1:" + port), std::string::npos) << error;
    EXPECT_NE(error.find("port " + port + " is already in use"), std::string::npos) << error;
}

}  // namespace

TEST(ListenTest, APortInUseIsRefusedWithItsNumber) {
    {
        SCOPED_TRACE("another service of ours");
        auto first = PlainServer(0);
        ASSERT_TRUE(first);
        std::string error;
        ASSERT_TRUE(first->Bind(&error)) << error;
        first->Start();
        ExpectRefused(first->Port());
        first->Stop();
    }
    {
        SCOPED_TRACE("another program sharing ports");
        ForeignListener other;
        ASSERT_GT(other.Port(), 0);
        ExpectRefused(other.Port());
    }
}

TEST(ListenTest, ARestartBindsThePortItsLastRunServedOn) {
    auto first = PlainServer(0);
    ASSERT_TRUE(first);
    std::string error;
    ASSERT_TRUE(first->Bind(&error)) << error;
    int port = first->Port();
    first->Start();
    // Served connections linger in TIME_WAIT after the stop.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QelServerTest::TestClient("127.0.0.1", port, "", false).Get("/health").Status, 200);
    first->Stop();
    first.reset();

    auto again = PlainServer(port);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->Bind(&error)) << error;
    EXPECT_EQ(again->Port(), port);
}
