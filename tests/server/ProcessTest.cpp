// The real qelworld-server program: its start line, data folder, HTTPS, log and SIGTERM.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/server/LocalService.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/TempFolder.h"

using namespace QelServerTest;

// Follows one server from start line to exit, in an order that matters: the start line gives the
// port, client.json gives the credentials, those buy the token, and the token opens the member's
// requests. The log and the database are read only after StopWith has seen the process end, when
// nothing more can be written to them.
TEST(ProcessTest, StartsServesAndStopsOnSigterm) {
    QelTest::TempFolder dir;
    std::string data = dir.Path() + "/data", log = dir.Path() + "/server.log";
    // Port 0 lets the system pick a free port, so the real number is known only from the start
    // line.
    ServerProcess server({"--port", "0", "--data", data}, log);
    std::string line = server.FirstLine();
    int port = PortOf(line, "https");
    ASSERT_GT(port, 0) << "start line: " << line;

    struct stat st {};
    ASSERT_EQ(::stat((data + "/client.json").c_str(), &st), 0);
    // The mask drops the file type bits, leaving exactly read and write for the owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((data + "/key.pem").c_str(), &st), 0);
    // Only group and other bits are ruled out here, so 0600 and 0400 would both pass.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    auto client = nlohmann::json::parse(QelTest::ReadText(data + "/client.json"));
    std::string id = client["client_id"], secret = client["client_secret"];
    // A mismatch prints the length of the id, not the id itself.
    EXPECT_TRUE(std::regex_match(id, std::regex("^[a-z]{8}$"))) << id.size();
    EXPECT_TRUE(std::regex_match(secret, std::regex("^[0-9a-f]{32}$")));

    // The app finds the address, the CA and the credentials through its settings.
    Wire::ApiSettings app;
    std::string base = "https://127.0.0.1:" + std::to_string(port) + "/";
    EXPECT_TRUE(app.Apply({"api.baseUrl=" + base, "api.imageUrl=" + base + "img/",
                           "api.promoUrl=" + base + "api/1.0/", "api.caFile=" + data + "/ca.pem",
                           "api.clientFile=" + data + "/client.json"})
                    .empty());
    std::string error;
    ASSERT_TRUE(app.LoadClientFile(&error)) << error;
    EXPECT_TRUE(app.Validate().empty());
    EXPECT_EQ(app.ClientId, id);

    TestClient https("127.0.0.1", port, data + "/ca.pem");
    EXPECT_EQ(https.Get("/health").Status, 200);
    // The client checks the certificate against the host it was given, so both this name and the
    // address above must be covered by it.
    TestClient byName("localhost", port, data + "/ca.pem");
    EXPECT_EQ(byName.Get("/health").Status, 200);
    // A failed handshake leaves no response, which Send reports as Status 0.
    TestClient untrusted("127.0.0.1", port, "/etc/ssl/certs/ca-certificates.crt");
    EXPECT_EQ(untrusted.Get("/health").Status, 0) << "the certificate is only trusted through ca.pem";

    // A member's way through the service, so that the log below has seen every kind of secret.
    Wire::AccessTokenRequest tokenRequest;
    tokenRequest.grant_type = "client_credentials";
    tokenRequest.client_id = id;
    tokenRequest.client_secret = secret;
    auto token = Parse<Wire::AccessTokenResponse>(
        https.Send("POST", "/v8/authserver/getaccesstoken", tokenRequest.ToJson()));
    ASSERT_FALSE(token.access_token.empty());
    HeaderList headers{{"Access-Token", token.access_token}};
    Wire::MiniRegRequest signUp;
    signUp.FirstName = "Lena";
    signUp.LastName = "Park";
    signUp.Em = "lena@example.org";
    signUp.Password = "Very#Secret-Password";
    Session s = SessionOf(
        Parse<Wire::AuthResponse>(https.Send("POST", "/v8/registration/mini", signUp.ToJson(), headers)));
    ASSERT_FALSE(s.Ticket.empty());
    Wire::GameInitRequest init;
    init.Emh = s.Emh;
    init.Gmt = s.Gmt;
    init.GameId = 1011;
    auto round = Parse<Wire::GameInitResponse>(https.Send("POST", "/v8/game/init", init.ToJson(), headers));
    // round.data is dereferenced in the log check below, so the test must stop here without it.
    ASSERT_TRUE(round.data);
    // This lookup carries the member's Gmt in its query, so a log that wrote whole request targets
    // would be caught below.
    EXPECT_EQ(
        https.Get("/api/1.0/app/check-promo?promo-key=TokensOnly&businessUnitId=100&gmt=" + s.Gmt).Status,
        200);
    Wire::ForgotPasswordRequest forgot;
    forgot.Em = signUp.Em;
    EXPECT_EQ(https.Send("POST", "/v8/password/forgot", forgot.ToJson(), headers).Status, 200);

    // Wait reports death by a signal as 128 plus its number, 143 for SIGTERM. An exit code of 0
    // therefore shows that the program handled the signal and ended by itself.
    EXPECT_EQ(server.StopWith(SIGTERM), 0);

    std::string text = QelTest::ReadText(log);
    // Without this positive check the searches below would also pass on an empty log.
    EXPECT_NE(text.find("POST /v8/game/init 200"), std::string::npos) << text;
    // An empty value would be found at position 0 and fail the check, so a secret that was not
    // filled in cannot pass unnoticed.
    for (const std::string& secretText :
         {secret, token.access_token, s.Ticket, s.Emh, s.Gmt, round.data->securityToken, signUp.Password})
        EXPECT_EQ(text.find(secretText), std::string::npos) << "the log carries a secret";
    EXPECT_EQ(text.find("token="), std::string::npos) << "no mailed link in the log";

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((data + "/qelworld.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    // The column text belongs to the statement, so it is compared before this call. The statement
    // must be finalized before the close, which would otherwise report the database as busy.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(ProcessTest, ARestartKeepsTheDataFolder) {
    QelTest::TempFolder dir;
    std::string data = dir.Path() + "/data";
    std::string ca, credentials;
    {
        // The first server has to be gone before the second opens the same folder; StopWith at the
        // end of this block waits for that.
        ServerProcess server({"--port", "0", "--data", data}, dir.Path() + "/first.log");
        ASSERT_GT(PortOf(server.FirstLine(), "https"), 0);
        ca = QelTest::ReadText(data + "/ca.pem");
        credentials = QelTest::ReadText(data + "/client.json");
        EXPECT_EQ(server.StopWith(SIGINT), 0);
    }
    ServerProcess again({"--port", "0", "--data", data}, dir.Path() + "/second.log");
    int port = PortOf(again.FirstLine(), "https");
    ASSERT_GT(port, 0);
    // The same CA must survive, or clients that kept a copy of ca.pem would reject the restarted
    // service.
    EXPECT_EQ(QelTest::ReadText(data + "/ca.pem"), ca);
    EXPECT_EQ(QelTest::ReadText(data + "/client.json"), credentials);
    Wire::LoginRequest login;
    login.Em = "player@qelworld.test";
    login.Password = "Explorer#2024";
    TestClient https("127.0.0.1", port, data + "/ca.pem");
    Wire::AccessTokenRequest tokenRequest;
    // The credentials read during the first run are used against the second process.
    auto client = nlohmann::json::parse(credentials);
    tokenRequest.grant_type = "client_credentials";
    tokenRequest.client_id = client["client_id"];
    tokenRequest.client_secret = client["client_secret"];
    auto token = Parse<Wire::AccessTokenResponse>(
        https.Send("POST", "/v8/authserver/getaccesstoken", tokenRequest.ToJson()));
    auto signIn = Parse<Wire::AuthResponse>(
        https.Send("POST", "/v8/auth/login", login.ToJson(), {{"Access-Token", token.access_token}}));
    EXPECT_FALSE(signIn.AuthTicket.empty()) << "the seeded member is still there, seeded once";
    EXPECT_EQ(again.StopWith(SIGTERM), 0);
}

TEST(ProcessTest, PlainHttpAndCommandLineErrors) {
    QelTest::TempFolder dir;
    {
        ServerProcess server({"--port", "0", "--data", dir.Path() + "/plain", "--no-tls"},
                             dir.Path() + "/plain.log");
        int port = PortOf(server.FirstLine(), "http");
        ASSERT_GT(port, 0);
        EXPECT_EQ(TestClient("127.0.0.1", port, "", false).Get("/health").Status, 200);
        EXPECT_EQ(server.StopWith(SIGTERM), 0);
    }
    // 70000 is above the highest port, 65535; the second line lacks the port's value; the third
    // has an option the program must refuse.
    const std::vector<std::string> bad[] = {{"--port", "70000"}, {"--port"}, {"--frobnicate"}};
    for (const auto& args : bad) {
        ServerProcess server(args, dir.Path() + "/bad.log");
        // The child's exit closes its end of the pipe, so the read ends with no line.
        EXPECT_EQ(server.FirstLine(), "");
        // A program that could not be launched would give 127, so 2 comes from the server itself.
        EXPECT_EQ(server.Wait(), 2) << args[0];
    }
}

// A stop that arrives as soon as the start line is out must still end the program.
TEST(ProcessTest, StopsWhenSignalledRightAfterItsStartLine) {
    QelTest::TempFolder dir;
    std::string data = dir.Path() + "/data";
    // The outcome depends on timing, so one run could miss a hang. The first run creates the data
    // folder and the later ones reuse it.
    for (int run = 0; run < 10; ++run) {
        ServerProcess server({"--port", "0", "--data", data, "--no-tls"}, dir.Path() + "/run.log");
        ASSERT_GT(PortOf(server.FirstLine(), "http"), 0);
        // A server that ignores the signal gives -1 after 300 polls of 50 ms, about 15 seconds.
        ASSERT_EQ(server.StopWith(SIGTERM), 0) << "run " << run;
    }
}

// A second service on the port of a running one ends at once, saying which port is taken,
// instead of announcing itself and sharing the port's connections.
TEST(ProcessTest, ASecondServiceOnATakenPortEndsWithAnError) {
    QelTest::TempFolder dir;
    ServerProcess first({"--port", "0", "--data", dir.Path() + "/first", "--no-tls"},
                        dir.Path() + "/first.log");
    int port = PortOf(first.FirstLine(), "http");
    ASSERT_GT(port, 0);
    std::string log = dir.Path() + "/second.log";
    // The second server has a data folder of its own, so the port is the only thing the two
    // compete for.
    ServerProcess second({"--port", std::to_string(port), "--data", dir.Path() + "/second", "--no-tls"}, log);
    EXPECT_EQ(second.FirstLine(), "");
    // A failed start gives 1, unlike the 2 of a bad command line. Waiting first also means the log
    // is complete when it is read.
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_NE(QelTest::ReadText(log).find("port " + std::to_string(port) + " is already in use"),
              std::string::npos)
        << QelTest::ReadText(log);
    EXPECT_EQ(TestClient("127.0.0.1", port, "", false).Get("/health").Status, 200)
        << "the first still serves";
    EXPECT_EQ(first.StopWith(SIGTERM), 0);
}
