#pragma once
// Test fixture: the real service in this process, HTTPS on a free loopback port, a fresh data
// folder, and helpers that speak the wire records to it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/messages/Messages.h"
#include "server/Service.h"
#include "tests/server/TestClient.h"
#include "tests/support/TempFolder.h"

namespace QelServerTest {

namespace Wire = Obrin::QELWorld;

// A fresh e-mail address for each call ("pName-N@example.org").
std::string UniqueEmail(const std::string& pName);

struct Session {
    std::string Email, Password, Ticket, Emh, Gmt, Oat, RegLevel;
    int32_t CustId = 0;
};

// The database of one fixture. With QEL_TEST_DATABASE set to a PostgreSQL URI (of a maintenance
// database such as "postgres"), a fresh database made through it and dropped at the end; without
// it none, and the service keeps SQLite in its data folder.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    static bool Enabled();  // QEL_TEST_DATABASE names a PostgreSQL server
    // The URI for --database ("" for SQLite).
    const std::string& Uri() const { return _uri; }
    // The first column of the first row of pSql on this database ("" when there is none); fails
    // the test on an error.
    std::string Scalar(const std::string& pSql) const;

private:
    std::string _name, _uri;
};

class LocalService {
public:
    // pBundlesDir: served below /bundles/ when not empty; pTestRoutes: as --test-routes; pHost:
    // the address to listen on (the helpers still connect through 127.0.0.1); pDatabase: shared
    // with another fixture (null: a fresh one of this fixture's own).
    explicit LocalService(std::vector<std::string> pSettings = {}, bool pTls = true,
                          std::string pBundlesDir = "", bool pTestRoutes = false,
                          std::string pHost = "127.0.0.1", std::shared_ptr<TestDatabase> pDatabase = nullptr);
    ~LocalService();

    QelServer::Service& Server() { return *_service; }
    std::string DataDir() const { return _dir.Path(); }
    int Port() const { return _port; }
    TestClient Client() const;

    // A valid access token (fetched once).
    const std::string& AccessToken();
    // pMethod on /v8/pEndpoint with the access token (or without).
    Reply Api(const std::string& pMethod, const std::string& pEndpoint, const std::string& pBody,
              bool pWithToken = true);
    template <class T>
    Reply Call(const std::string& pMethod, const std::string& pEndpoint, const T& pRecord) {
        return Api(pMethod, pEndpoint, pRecord.ToJson());
    }

    // A new member through the mini registration (fails the test when refused).
    Session SignUp(const std::string& pEmail, const std::string& pPassword = "Secret#1",
                   const std::string& pFirst = "Ada", const std::string& pLast = "Lovelace");
    Session SignIn(const std::string& pEmail, const std::string& pPassword);
    // A new member raised to "FullReg".
    Session FullMember(const std::string& pEmail);
    Wire::FullRegRequest FullRegistration(const std::string& pTicket) const;
    Wire::GameLoadResponse GameLoad(const Session& pSession);
    // POST /test/progress with pBody (a JSON object).
    Reply SetProgress(const std::string& pBody);
    int32_t Balance(const Session& pSession);

private:
    QelTest::TempFolder _dir;
    std::shared_ptr<TestDatabase> _database;  // outlives the service, which holds connections to it
    std::unique_ptr<QelServer::Service> _service;
    int _port = 0;
    bool _tls = true;
    std::string _token;
};

// The session of an accepted AuthResponse.
Session SessionOf(const Wire::AuthResponse& pAuth);

template <class T>
T Parse(const Reply& pReply) {
    T record;
    EXPECT_TRUE(record.FromJson(pReply.Body)) << pReply.Status << " " << pReply.Body;
    return record;
}

// The status of the action with pId in a game load, or -1 when it is not there.
int StatusOf(const Wire::GameLoadResponse& pLoad, int pId);
// The first action of pLoad with this type and game class in world pWorld.
const Wire::QelAction* FindAction(const Wire::GameLoadResponse& pLoad, int pWorld, int pDestination,
                                  const std::string& pType, const std::string& pGameClass);

// A fixture whose test suite shares one service: started before the suite's first test and
// stopped after its last.
class SharedServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _service = new LocalService(); }
    static void TearDownTestSuite() {
        delete _service;
        _service = nullptr;
    }
    static LocalService& Service() { return *_service; }

private:
    static inline LocalService* _service = nullptr;
};

}  // namespace QelServerTest
