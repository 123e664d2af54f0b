/*
 * Starts the server as a child process, learns its port from the first line it prints, and talks
 * to it over verified HTTPS. Start stops any earlier child, forks and waits for that line; Stop
 * and Kill end the child and reap it. The requests share one Send helper: Post first fetches an
 * access token with the client credentials in the data folder, while the progress calls go without
 * one. _pid is positive just while a child is held, and _port outlives a stop so that a restart
 * can keep the same URL.
 */
#include "tests/support/ServiceProcess.h"

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/api/ApiSetup.h"
#include "app/messages/Messages.h"

namespace QelApiTest {

namespace Wire = Obrin::QELWorld;

// The process id separates test programs running side by side, the counter separates calls within
// one: "ada" in process 4242 first gives ada-4242-1 before the @.
std::string UniqueEmail(const std::string& pName) {
    static std::atomic<int> counter{0};
    return pName + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "@example.org";
}

// Passes port 0, so the first start lets the system pick a free port. A failed start doesn't
// throw: check Running() and StartError().
ServiceProcess::ServiceProcess(std::string pDataDir, std::vector<std::string> pSettings, bool pTestRoutes)
    : _dataDir(std::move(pDataDir)), _settings(std::move(pSettings)), _testRoutes(pTestRoutes) {
    Start(0);
}

ServiceProcess::~ServiceProcess() {
    Stop();
}

bool ServiceProcess::Start(int pPort) {
    Stop();
    // An explicit port wins, then the one used last; on the first start both are 0.
    int port = pPort ? pPort : _port;
    std::vector<std::string> args = {QEL_SERVER_BIN, "--port", std::to_string(port),
                                     "--data",       _dataDir, "--quiet"};
    for (const auto& setting : _settings) {
        args.push_back("--set");
        args.push_back(setting);
    }
    if (_testRoutes) args.push_back("--test-routes");
    // Made before the fork: the child of a process with threads may only call what is safe there.
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change from here until the
    // exec.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) {
        _error = "pipe failed";
        return false;
    }
    _pid = ::fork();
    if (_pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // Blocks until the service has printed its first line, which doubles as the sign that it is
    // listening. If the child dies first, or the exec fails, the pipe closes and the line stays
    // short or empty.
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(out[0]);
    std::smatch match;
    static const std::regex START(R"(^listening on https://127\.0\.0\.1:([0-9]+)/$)");
    if (!std::regex_match(line, match, START)) {
        _error = "the service did not start: '" + line + "'";
        Stop();
        return false;
    }
    _port = std::stoi(match[1]);
    return true;
}

// Does nothing without a child, so it can be called repeatedly and from the destructor.
void ServiceProcess::Stop() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGTERM);
    // 200 polls 25 ms apart give the service about 5 s to exit by itself; after that it is killed.
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(_pid, nullptr, WNOHANG) == _pid) {
            // The child is reaped, so its id may be reused by the system and must not be signalled
            // again.
            _pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ::kill(_pid, SIGKILL);
    ::waitpid(_pid, nullptr, 0);
    _pid = -1;
}

// Also waits for the child, so it is fully gone when this returns and the port can be tried again.
void ServiceProcess::Kill() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGKILL);
    ::waitpid(_pid, nullptr, 0);
    _pid = -1;
}

std::string ServiceProcess::Url() const {
    return "https://127.0.0.1:" + std::to_string(_port) + "/";
}

std::vector<std::string> ServiceProcess::AppSettings() const {
    return Wire::ServiceSettingAssignments(Url(), _dataDir);
}

namespace {

// Sends one request over its own connection, trusting the service's own CA file. Keep-alive is off
// because an open connection would hold up Stop.
httplib::Result Send(const std::string& pCa, int pPort, const std::string& pPath, const std::string& pBody,
                     const httplib::Headers& pHeaders) {
    httplib::SSLClient client("127.0.0.1", pPort);
    client.set_ca_cert_path(pCa.c_str());
    client.enable_server_certificate_verification(true);
    client.set_keep_alive(false);
    client.set_read_timeout(30, 0);
    return client.Post(pPath, pHeaders, pBody, "application/json");
}

}  // namespace

// Trades the credentials in client.json for a token, anew on each call. Any failure gives "".
std::string ServiceProcess::AccessToken() {
    std::ifstream in(_dataDir + "/client.json");
    std::stringstream text;
    text << in.rdbuf();
    auto client = nlohmann::json::parse(text.str(), nullptr, false);
    // Covers a missing file too: empty text doesn't parse, and the discarded result is not an
    // object.
    if (!client.is_object()) return "";
    Wire::AccessTokenRequest request;
    request.grant_type = "client_credentials";
    request.client_id = client.value("client_id", "");
    request.client_secret = client.value("client_secret", "");
    auto reply = Send(CaFile(), _port, "/v8/authserver/getaccesstoken", request.ToJson(), {});
    Wire::AccessTokenResponse token;
    if (!reply || reply->status != 200 || !token.FromJson(reply->body)) return "";
    return token.access_token;
}

int ServiceProcess::Post(const std::string& pEndpoint, const std::string& pBody, std::string* pReply) {
    // With no token the request still goes out with an empty header, so the caller sees the
    // service's own answer.
    auto reply = Send(CaFile(), _port, "/v8/" + pEndpoint, pBody, {{"Access-Token", AccessToken()}});
    if (!reply) return 0;
    if (pReply) *pReply = reply->body;
    return reply->status;
}

int ServiceProcess::PostProgress(const std::string& pBody, std::string* pReply) {
    auto reply = Send(CaFile(), _port, "/test/progress", pBody, {});
    if (!reply) return 0;
    if (pReply) *pReply = reply->body;
    return reply->status;
}

bool ServiceProcess::CompleteWorlds(const std::string& pEmail, int pWorlds, std::string* pReply) {
    return PostProgress(nlohmann::json{{"email", pEmail}, {"worldsComplete", pWorlds}}.dump(), pReply) == 200;
}

bool ServiceProcess::SetProgress(const std::string& pEmail, const std::vector<NodeProgress>& pNodes,
                                 std::string* pReply) {
    // Starts as an array so that an empty pNodes is sent as [] and not as null.
    auto items = nlohmann::json::array();
    for (const auto& node : pNodes)
        items.push_back({{"world", node.World},
                         {"destination", node.Destination},
                         {"cleared", node.Cleared},
                         {"entered", node.Entered}});
    return PostProgress(nlohmann::json{{"email", pEmail}, {"progress", items}}.dump(), pReply) == 200;
}

// The returned member carries the e-mail and password even when refused; an empty Ticket tells the
// failure.
Member ServiceProcess::SignUp(const std::string& pEmail, const std::string& pPassword) {
    Wire::MiniRegRequest request;
    request.FirstName = "Ada";
    request.LastName = "Lovelace";
    request.Em = pEmail;
    request.Password = pPassword;
    std::string body;
    Member member;
    member.Email = pEmail;
    member.Password = pPassword;
    if (Post(Wire::Endpoints::REG_MINI_PLUS, request.ToJson(), &body) != 200) return member;
    Wire::AuthResponse auth;
    if (!auth.FromJson(body)) return member;
    member.Ticket = auth.AuthTicket;
    // Each level of the reply may be absent. The ticket is already stored by then, so a reply
    // without details still gives a member, with Emh, Gmt and RegLevel empty.
    if (auth.Details && auth.Details->MemberDetailStatusResponse &&
        auth.Details->MemberDetailStatusResponse->MemberDetailResponse) {
        const auto& details = *auth.Details->MemberDetailStatusResponse->MemberDetailResponse;
        member.Emh = details.EmailHash;
        member.Gmt = details.GlobalMemberToken;
        member.RegLevel = details.RegLevel;
    }
    return member;
}

}  // namespace QelApiTest
