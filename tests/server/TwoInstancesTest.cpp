// Two service instances on one PostgreSQL database, as behind a load balancer: the ledger, the
// single-use security tokens and the promotion claims hold across both, and what one instance
// issues the other accepts. Skipped without QEL_TEST_DATABASE.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <random>
#include <regex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/Settings.h"
#include "tests/server/LocalService.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/TempFolder.h"

using namespace QelServerTest;

namespace {

// Hands one test database to two in-process services, so a test can write through one, read
// through the other, and look at the rows themselves with direct SQL. The first test also starts
// two separate server programs on a database of its own, to cover first-time setup done by both at
// once. The load and race tests start threads that call both instances, join them, and only then
// compare the answers received with the balances and the ledger.
class TwoInstancesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is. Both
        // service pointers are then null, and resetting them does nothing.
        if (!TestDatabase::Enabled()) GTEST_SKIP() << "QEL_TEST_DATABASE names no PostgreSQL server";
        // Credit and debit of a member's own bank may need this test-mode setting; older builds
        // refuse it as unknown.
        std::vector<std::string> settings;
        // Set answers false for a key it doesn't know, so the setting is passed on only where this
        // build accepts it.
        QelServer::Settings probe;
        if (probe.Set("bank.clientCredit", "true", nullptr)) settings.push_back("bank.clientCredit=true");
        // The two services start one after the other here, so this fixture never exercises setup
        // by both at once; the test with two programs does. The fixture keeps its own pointer to
        // the database so that tests can query it directly.
        _database = std::make_shared<TestDatabase>();
        _a = std::make_unique<LocalService>(settings, false, "", false, "127.0.0.1", _database);
        _b = std::make_unique<LocalService>(settings, false, "", false, "127.0.0.1", _database);
    }
    void TearDown() override {
        // The services end here, while the fixture still holds the database; that pointer goes
        // later, with the fixture's members.
        _b.reset();
        _a.reset();
    }
    // Picks by parity, so a running counter alternates between the two: 0 gives the first, 1 the
    // second, 2 the first again.
    LocalService& Instance(int i) { return i % 2 == 0 ? *_a : *_b; }

    // One template serves credits and debits, since both request types carry these fields. The
    // note travels in Text1, and the load test later finds a booking by it in the ledger's note
    // column.
    template <class T>
    static T BankRequest(const Session& pSession, int32_t pAmount,
                         const std::string& pNote = "two instances") {
        T request;
        request.Emh = pSession.Emh;
        request.Gmt = pSession.Gmt;
        request.OnlineAccountToken = pSession.Oat;
        request.UserId = pSession.CustId;
        request.Amount = pAmount;
        request.Text1 = pNote;
        return request;
    }

    // Members are destroyed in reverse order, so the database pointer declared first is released
    // last, after any service still running.
    std::shared_ptr<TestDatabase> _database;
    std::unique_ptr<LocalService> _a, _b;
};

// qelworld-server as a child process with its log in a file; the port of its start line.
struct TwoInstancesProcess {
    // The port is read from the program's first line of output, so the constructor has to wait for
    // that line.
    TwoInstancesProcess(const std::vector<std::string>& pArgs, const std::string& pLogFile)
        : Server(pArgs, pLogFile), Port(PortOf(Server.FirstLine(), "http")) {}
    // SIGTERM; the exit code.
    int Stop() { return Server.StopWith(SIGTERM); }

    // Server must stay declared before Port: members are initialised in declaration order, and
    // Port is computed from Server's first line.
    ServerProcess Server;
    int Port = 0;
};

}  // namespace

TEST_F(TwoInstancesTest, TwoProgramsShareTheDatabaseAndLogNoPassword) {
    // The fixture's database already went through the start of two services; setup by two programs
    // at once needs one that none has used.
    TestDatabase fresh;
    QelTest::TempFolder dir;
    const std::string uri = fresh.Uri();
    // Port 0 lets the system choose a free port, so both programs can run side by side. Each gets
    // a data folder and a log named after it, while the database is the same.
    auto start = [&](const std::string& pName) {
        return std::make_unique<TwoInstancesProcess>(
            std::vector<std::string>{"--port", "0", "--no-tls", "--data", dir.Path() + "/" + pName,
                                     "--database", uri},
            dir.Path() + "/" + pName + ".log");
    };
    // Both at once on the new database: the tables, the keys, the credentials and the seeded
    // members are made once, whichever comes first.
    auto pending = std::async(std::launch::async, start, "second");
    // The async launch policy makes the second program start on its own thread while this one
    // starts the first. A deferred launch would wait for get() and turn the two starts into a
    // sequence.
    auto first = start("first");
    auto second = pending.get();
    // A port that is not positive means that the program gave no usable start line; its log goes
    // into the failure message.
    ASSERT_GT(first->Port, 0) << QelTest::ReadText(dir.Path() + "/first.log");
    ASSERT_GT(second->Port, 0) << QelTest::ReadText(dir.Path() + "/second.log");
    // Each program writes this file to its own data folder, so equal contents mean that both ended
    // up with the same credentials instead of one set each.
    EXPECT_EQ(QelTest::ReadText(dir.Path() + "/first/client.json"),
              QelTest::ReadText(dir.Path() + "/second/client.json"));
    auto client = nlohmann::json::parse(QelTest::ReadText(dir.Path() + "/second/client.json"));
    // The access token comes from the first program and is presented to the second at sign-in,
    // with credentials read from the second one's file.
    Wire::AccessTokenRequest request;
    request.grant_type = "client_credentials";
    request.client_id = client["client_id"];
    request.client_secret = client["client_secret"];
    auto token = Parse<Wire::AccessTokenResponse>(
        TestClient("127.0.0.1", first->Port, "", false)
            .Send("POST", "/v8/authserver/getaccesstoken", request.ToJson()));
    ASSERT_FALSE(token.access_token.empty());
    Wire::LoginRequest login;
    login.Em = "player@qelworld.test";
    login.Password = "Explorer#2024";
    auto signIn = Parse<Wire::AuthResponse>(
        TestClient("127.0.0.1", second->Port, "", false)
            .Send("POST", "/v8/auth/login", login.ToJson(), {{"Access-Token", token.access_token}}));
    EXPECT_FALSE(signIn.AuthTicket.empty()) << "the seeded member, seeded once for both";
    // Two seedings would leave two rows, or none if they undid each other; the text "1" rules out
    // both.
    EXPECT_EQ(fresh.Scalar("SELECT COUNT(*) FROM members WHERE email_key = 'player@qelworld.test'"), "1");
    // Both programs must have ended before their logs are read below, so that the shutdown lines
    // are searched too.
    EXPECT_EQ(first->Stop(), 0);
    EXPECT_EQ(second->Stop(), 0);

    const char* password = std::getenv("PGPASSWORD");
    for (const char* name : {"first", "second"}) {
        std::string log = QelTest::ReadText(dir.Path() + "/" + name + ".log");
        EXPECT_NE(log.find("database postgresql"), std::string::npos) << log;
        // The variable may be unset, which gives null, or empty. An empty text is found at
        // position 0 of any log, so without this test the check would fail for no reason.
        if (password && *password) {
            EXPECT_EQ(log.find(password), std::string::npos) << "the log carries the password";
        }
        // The connection string as a whole must not appear either, whether or not a password is
        // set.
        EXPECT_EQ(log.find(uri), std::string::npos);
    }
}

TEST_F(TwoInstancesTest, WhatOneIssuesTheOtherAccepts) {
    EXPECT_EQ(_a->Server().ClientId(), _b->Server().ClientId());
    EXPECT_EQ(_a->Server().ClientSecret(), _b->Server().ClientSecret());
    // The file is read from the second instance's folder and compared with the secret held by the
    // first.
    auto file = nlohmann::json::parse(QelTest::ReadText(_b->DataDir() + "/data/client.json"));
    EXPECT_EQ(file["client_secret"], _a->Server().ClientSecret()) << "client.json follows the database";

    // An access token from one instance opens the other.
    HeaderList tokenOfA{{"Access-Token", _a->AccessToken()}};
    Wire::MiniRegRequest signUp;
    signUp.FirstName = "Ada";
    signUp.LastName = "Lovelace";
    signUp.Em = UniqueEmail("shared");
    signUp.Password = "Secret#1";
    // The sign-up goes to the second instance with the first one's access token, so a token known
    // only to its issuer would be turned away here.
    Reply reply = _b->Client().Send("POST", "/v8/" + std::string(Wire::Endpoints::REG_MINI_PLUS),
                                    signUp.ToJson(), tokenOfA);
    ASSERT_EQ(reply.Status, 200) << reply.Body;
    Session s = SessionOf(Parse<Wire::AuthResponse>(reply));

    // The e-mail stays unique across both; the ticket of one is good at the other.
    _a->Call("POST", Wire::Endpoints::REG_MINI_PLUS, signUp);
    // The answer to the repeated sign-up is not looked at; the row count decides. The address is
    // compared as it was sent, so UniqueEmail has to give it in the form stored in email_key.
    EXPECT_EQ(_database->Scalar("SELECT COUNT(*) FROM members WHERE email_key = '" + signUp.Em + "'"), "1");
    // The ticket was issued by the second instance at sign-up and is used at the first to complete
    // the registration.
    reply = _a->Call("PUT", Wire::Endpoints::UPDATE_MEMBER, _a->FullRegistration(s.Ticket));
    ASSERT_EQ(reply.Status, 200) << reply.Body;
    EXPECT_EQ(SessionOf(Parse<Wire::AuthResponse>(reply)).RegLevel, "FullReg");
    // Signing in at the second instance must find the same member, with the same Gmt, after the
    // first one changed the registration.
    EXPECT_EQ(_b->SignIn(signUp.Em, signUp.Password).Gmt, s.Gmt);

    // The database keeps hashes only.
    EXPECT_EQ(_database->Scalar("SELECT COUNT(*) FROM members WHERE password_hash <> '' AND "
                                "password_hash NOT LIKE '$argon2id$v=19$%'"),
              "0");
}

// What a member does through one instance shows in the other's game load at once.
TEST_F(TwoInstancesTest, AGameLoadShowsWhatTheOtherInstanceBooked) {
    Session s = _a->SignUp(UniqueEmail("progress"));
    // Loading once before the change matters: if the first instance kept a copy of the member's
    // balance or game status, the second load would show the old figures.
    auto before = _a->GameLoad(s);
    ASSERT_TRUE(before.rewards);
    EXPECT_EQ(before.rewards->balance, 0);
    EXPECT_EQ(StatusOf(before, 1011), 0);
    ASSERT_EQ(
        _b->Call("POST", Wire::Endpoints::TOKEN_CREDIT, BankRequest<Wire::TokenCreditRequest>(s, 70)).Status,
        200);
    Wire::GameInitRequest init;
    init.Emh = s.Emh;
    init.Gmt = s.Gmt;
    init.GameId = 1011;
    init.DeviceType = "mobile";
    ASSERT_EQ(_b->Call("POST", Wire::Endpoints::GAME_INIT, init).Status, 200);
    auto after = _a->GameLoad(s);
    ASSERT_TRUE(after.rewards);
    // Both the 70 tokens and the game's status went in through the second instance only, so the
    // first can know them only from the shared database.
    EXPECT_EQ(after.rewards->balance, 70);
    EXPECT_EQ(StatusOf(after, 1011), 1);
}

// A database restart or an idle timeout ends the pooled connections; the next requests open others.
TEST_F(TwoInstancesTest, BothServeOnAfterTheDatabaseEndsTheirConnections) {
    Session s = _a->SignUp(UniqueEmail("reconnect"));
    // Both instances have served this member before the cut, so there are connections to end.
    EXPECT_EQ(_b->Balance(s), 0);
    // The condition on pg_backend_pid spares the connection that runs this query. The second
    // argument waits up to 5000 ms for each backend to be gone, so the requests below don't meet
    // one that is still ending. A count of 0 would mean that nothing was cut and the test proved
    // nothing.
    EXPECT_NE(_database->Scalar("SELECT COUNT(pg_terminate_backend(pid, 5000)) FROM pg_stat_activity "
                                "WHERE datname = current_database() AND pid <> pg_backend_pid()"),
              "0");
    // One credit goes to each instance, and the first attempt has to succeed. Two credits of 5
    // make the 10 expected from both.
    for (int i = 0; i < 2; ++i) {
        Reply credit = Instance(i).Call("POST", Wire::Endpoints::TOKEN_CREDIT,
                                        BankRequest<Wire::TokenCreditRequest>(s, 5));
        EXPECT_EQ(credit.Status, 200) << credit.Body;
    }
    EXPECT_EQ(_a->Balance(s), 10);
    EXPECT_EQ(_b->Balance(s), 10);
}

TEST_F(TwoInstancesTest, TheLedgerHoldsUnderLoadAcrossBoth) {
    // The opening 500 lets early debits succeed, and the random mix can still run the balance down
    // far enough for some to be refused.
    Session s = _a->SignUp(UniqueEmail("load"));
    ASSERT_EQ(
        _a->Call("POST", Wire::Endpoints::TOKEN_CREDIT, BankRequest<Wire::TokenCreditRequest>(s, 500)).Status,
        200);
    _b->AccessToken();  // fetched once, before the threads share the fixtures
    // 64 threads with 25 operations each make 1600 calls, all on one member, so they all compete
    // for the same balance.
    constexpr int THREADS = 64, OPS = 25;
    // Holds the balance the answers add up to, and so starts at the 500 already credited.
    std::atomic<int64_t> acknowledged{500};
    std::atomic<int> refused{0}, failed{0}, negative{0};
    std::mutex unansweredMutex;
    // Filled under the mutex while the threads run, and read without it once they are joined.
    std::vector<std::pair<std::string, int64_t>> unanswered;  // note, signed amount
    auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            // A seed per thread makes each sequence of amounts repeatable, though not the
            // interleaving. Counting from 1 matters, because this generator treats seed 0 like
            // seed 1 and two threads would draw the same numbers.
            std::minstd_rand random(static_cast<unsigned>(t) + 1);
            for (int i = 0; i < OPS; ++i) {
                // Thread number plus step makes every thread alternate: thread 3 starts at the
                // second instance, then goes to the first. At any step, half the threads aim at
                // each.
                LocalService& to = Instance(t + i);
                int32_t amount = 1 + static_cast<int32_t>(random() % 60);
                bool credit = random() % 2 == 0;
                // The note is unique to the operation, for example "op 3.7", so one ledger row can
                // be traced back to one call.
                std::string note = "op " + std::to_string(t) + "." + std::to_string(i);
                Reply r = credit ? to.Call("POST", Wire::Endpoints::TOKEN_CREDIT,
                                           BankRequest<Wire::TokenCreditRequest>(s, amount, note))
                                 : to.Call("POST", Wire::Endpoints::TOKEN_DEBIT,
                                           BankRequest<Wire::TokenDebitRequest>(s, amount, note));
                // A refused debit is a proper answer and leaves the expected balance alone. A 409
                // to a credit is no such case and falls through to the failures.
                if (r.Status == 409 && !credit) {
                    ++refused;
                } else if (r.Status == 0) {
                    // No answer (the connection failed): whether it was booked is for the ledger to say.
                    std::lock_guard lock(unansweredMutex);
                    unanswered.emplace_back(note, credit ? amount : -amount);
                } else if (r.Status != 200) {
                    // Every failure is counted, but only the first three are reported in full, to
                    // keep the output readable.
                    if (++failed <= 3) ADD_FAILURE() << r.Status << " " << r.Body;
                } else {
                    acknowledged += credit ? amount : -amount;
                    // The -1 stands in when the answer carries no balance, so a missing figure is
                    // counted together with a negative one.
                    if (nlohmann::json::parse(r.Body, nullptr, false).value("balance", -1) < 0) ++negative;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "two instances: %d bank operations from %d threads in %.2f s (%.0f/s), %d debits refused, "
        "%zu unanswered\n",
        THREADS * OPS, THREADS, seconds, THREADS * OPS / seconds, refused.load(), unanswered.size());
    // The limit is a twentieth of the calls: 1600 / 20 = 80. Above that, too much of the result
    // would rest on the lookup below.
    EXPECT_LT(unanswered.size(), static_cast<size_t>(THREADS * OPS / 20)) << "most calls are answered";
    // A lost answer doesn't tell whether the booking happened, so the ledger is asked by note. An
    // unanswered debit of 20 whose row exists lowers the expected balance by 20; without a row it
    // changes nothing.
    for (const auto& [note, amount] : unanswered)
        if (_database->Scalar("SELECT COUNT(*) FROM ledger WHERE note = '" + note + "'") == "1")
            acknowledged += amount;

    EXPECT_EQ(failed.load(), 0) << "every operation is answered: booked, or a debit refused";
    EXPECT_EQ(negative.load(), 0);
    // Three views must agree with the answers: the balance from each instance and the sum of the
    // ledger's rows. A booking lost or made twice shifts at least one of them.
    EXPECT_EQ(_a->Balance(s), acknowledged.load());
    EXPECT_EQ(_b->Balance(s), acknowledged.load());
    // The ledger uses the database's own member number, which is the customer id less 100000:
    // customer 100007 has the rows of member 7.
    EXPECT_EQ(_database->Scalar("SELECT SUM(amount) FROM ledger WHERE member_id = " +
                                std::to_string(s.CustId - 100000)),
              std::to_string(acknowledged.load()));
}

TEST_F(TwoInstancesTest, AScoreAndAPromotionCountOnceWhenSentToBothAtOnce) {
    Session s = _a->SignUp(UniqueEmail("race"));
    constexpr int ROUNDS = 10;
    int64_t expected = 0;
    // Each round starts a new game, through alternating instances, to get a security token that
    // has not been used.
    for (int round = 0; round < ROUNDS; ++round) {
        Wire::GameInitRequest init;
        init.Emh = s.Emh;
        init.Gmt = s.Gmt;
        init.GameId = 1011;
        init.DeviceType = "mobile";
        Reply started = Instance(round).Call("POST", Wire::Endpoints::GAME_INIT, init);
        ASSERT_EQ(started.Status, 200) << started.Body;
        auto data = Parse<Wire::GameInitResponse>(started).data;
        ASSERT_TRUE(data && data->game);
        Wire::SubmitScoreRequest score;
        score.Emh = s.Emh;
        score.Gmt = s.Gmt;
        score.OnlineAccountToken = s.Gmt;
        score.GameId = data->game->id;
        score.Score = 2 * data->d;
        // Both calls send this one token, so only one of them may be accepted.
        score.SecurityToken = data->securityToken;
        score.DeviceType = "mobile";

        // Each thread stops here until the other has arrived, so the two submissions leave as
        // close together as possible. Without it one would usually be finished before the other
        // began.
        std::barrier meet(2);
        // Each thread writes only its own element, and they are read after the join, so no lock is
        // needed.
        int status[2] = {0, 0};
        std::thread other([&] {
            meet.arrive_and_wait();
            status[1] = _b->Call("POST", Wire::Endpoints::SUBMIT_SCORE, score).Status;
        });
        meet.arrive_and_wait();
        status[0] = _a->Call("POST", Wire::Endpoints::SUBMIT_SCORE, score).Status;
        other.join();
        // Adding the two comparisons counts the accepted calls: 200 and 409 give 1, while two
        // acceptances would give 2.
        EXPECT_EQ((status[0] == 200) + (status[1] == 200), 1) << status[0] << " " << status[1];
        // Selects the status of the call that lost, which has to be a conflict and not some other
        // error.
        EXPECT_EQ(status[0] == 200 ? status[1] : status[0], 409);
        // The score is added once per round, so a score booked twice would show in the balance
        // after the loop even if the statuses looked right.
        expected += score.Score;
    }
    EXPECT_EQ(_b->Balance(s), expected);

    // The same start signal is used for the promotion. The two answers are ignored, because the
    // balance alone shows how often the tokens were granted.
    std::barrier meet(2);
    std::thread other([&] {
        meet.arrive_and_wait();
        _b->Client().Get("/api/1.0/app/check-promo?promo-key=TokensOnly&businessUnitId=100&gmt=" + s.Gmt);
    });
    meet.arrive_and_wait();
    _a->Client().Get("/api/1.0/app/check-promo?promo-key=TokensOnly&businessUnitId=100&gmt=" + s.Gmt);
    other.join();
    // A grant by both instances would add 1000 instead of 500.
    EXPECT_EQ(_a->Balance(s), expected + 500) << "the promotion's tokens are granted once";
}
