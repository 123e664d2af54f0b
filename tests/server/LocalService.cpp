/*
 * Runs a service against throwaway storage and drives it with typed requests. LocalService takes a
 * TestDatabase, starts the service on it and learns the port. Its member helpers fill a wire
 * record and send it through Call and Api, which attaches an access token fetched on first need,
 * and parse the reply body. SessionOf turns a sign-up or sign-in reply into the Session that later
 * calls such as GameLoad take. Failed expectations here are non-fatal, so a helper still returns a
 * value, possibly an empty one, and the test runs on.
 */
#include "tests/server/LocalService.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace QelServerTest {

namespace {

// Unset and set-but-empty both give "", so either one means no PostgreSQL server.
std::string LocalServiceServerUri() {
    const char* uri = std::getenv("QEL_TEST_DATABASE");
    return uri && *uri ? uri : "";
}

// pUri with its database name replaced by pName (the parameters after "?" kept).
std::string LocalServiceWithDatabase(const std::string& pUri, const std::string& pName) {
    auto scheme = pUri.find("://");
    if (scheme == std::string::npos) return pUri;
    size_t start = scheme + 3;
    // Stops at whichever of "/" and "?" comes first, so a URI without a path works too: "host?x=1"
    // after the scheme gives the authority "host" and ends as "host/name?x=1".
    size_t end = pUri.find_first_of("/?", start);
    std::string authority = pUri.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string query;
    size_t mark = pUri.find('?', start);
    if (mark != std::string::npos) query = pUri.substr(mark);
    return pUri.substr(0, start) + authority + "/" + pName + query;
}

// pSql on the database at pUri; the first value of the first row. Fails the test on an error.
std::string LocalServiceQuery(const std::string& pUri, const std::string& pSql) {
    PGconn* conn = PQconnectdb(pUri.c_str());
    // libpq prints notices to stderr by default, and DROP DATABASE IF EXISTS raises one whenever
    // the database is missing, which is the normal case here.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    std::string value;
    if (PQstatus(conn) != CONNECTION_OK) {
        ADD_FAILURE() << "cannot reach the test database server: " << PQerrorMessage(conn);
    } else {
        PGresult* result = PQexec(conn, pSql.c_str());
        auto status = PQresultStatus(result);
        // A command without rows, such as CREATE DATABASE, ends in PGRES_COMMAND_OK and leaves the
        // value empty. A query without rows does the same through PGRES_TUPLES_OK, and an SQL NULL
        // also reads as "".
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            ADD_FAILURE() << pSql << ": " << PQresultErrorMessage(result);
        else if (status == PGRES_TUPLES_OK && PQntuples(result) > 0 && PQnfields(result) > 0)
            value = PQgetvalue(result, 0, 0);
        // PQgetvalue points into the result, so the value has to be copied into the string before
        // this call.
        PQclear(result);
    }
    // libpq wants PQfinish after a failed connection attempt too, so both branches end here.
    PQfinish(conn);
    return value;
}

}  // namespace

bool TestDatabase::Enabled() {
    return !LocalServiceServerUri().empty();
}

// Without a server the constructor returns with _name and _uri empty: Uri() then selects SQLite
// and the destructor has nothing to drop.
TestDatabase::TestDatabase() {
    std::string server = LocalServiceServerUri();
    if (server.empty()) return;
    static std::atomic<int> counter{0};
    // The process id separates test programs running at the same time, the counter separates
    // fixtures within one: the second database of process 812 is "qel_test_812_2".
    _name = "qel_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    // Process ids are reused, so a run that died before its destructor may have left this name
    // behind. DROP and CREATE go as separate queries because PostgreSQL refuses both inside a
    // transaction block, and several statements in one PQexec form one.
    LocalServiceQuery(server, "DROP DATABASE IF EXISTS " + _name + " WITH (FORCE)");
    // template0 accepts any encoding, while template1 would reject UTF8 if the server was set up
    // with another one.
    LocalServiceQuery(server, "CREATE DATABASE " + _name + " ENCODING 'UTF8' TEMPLATE template0");
    _uri = LocalServiceWithDatabase(server, _name);
}

TestDatabase::~TestDatabase() {
    // The drop runs through the maintenance database, since PostgreSQL cannot drop the database a
    // connection is using. FORCE ends sessions still open on it, which would otherwise make the
    // drop fail.
    if (!_name.empty())
        LocalServiceQuery(LocalServiceServerUri(), "DROP DATABASE IF EXISTS " + _name + " WITH (FORCE)");
}

std::string TestDatabase::Scalar(const std::string& pSql) const {
    if (_uri.empty()) {
        ADD_FAILURE() << "no PostgreSQL test database";
        return "";
    }
    return LocalServiceQuery(_uri, pSql);
}

std::string UniqueEmail(const std::string& pName) {
    static std::atomic<int> counter{0};
    return pName + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "@example.org";
}

// Passing the TestDatabase of another fixture puts two services on the same data, and the shared
// pointer keeps it until the last of them is gone. The data folder is still separate for each
// fixture.
LocalService::LocalService(std::vector<std::string> pSettings, bool pTls, std::string pBundlesDir,
                           bool pTestRoutes, std::string pHost, std::shared_ptr<TestDatabase> pDatabase)
    : _database(pDatabase ? std::move(pDatabase) : std::make_shared<TestDatabase>()), _tls(pTls) {
    QelServer::ServiceOptions options;
    options.Host = std::move(pHost);
    options.TestRoutes = pTestRoutes;
    // Port 0 lets the system pick a free port, so fixtures can run side by side. The real number
    // is known only after Start, hence the read of Port() at the end.
    options.Port = 0;
    options.DataDir = _dir.Path() + "/data";
    options.Database = _database->Uri();
    options.ContentFile = std::string(QEL_SOURCE_DIR) + "/server/content/worlds.json";
    options.Tls = pTls;
    options.BundlesDir = std::move(pBundlesDir);
    options.Quiet = true;
    options.Settings = std::move(pSettings);
    _service = std::make_unique<QelServer::Service>(options);
    std::string error;
    if (!_service->Start(&error)) ADD_FAILURE() << "the service did not start: " << error;
    _port = _service->Port();
}

LocalService::~LocalService() {
    _service->Stop();
}

TestClient LocalService::Client() const {
    return TestClient("127.0.0.1", _port, _tls ? _service->CaFile() : "", _tls);
}

const std::string& LocalService::AccessToken() {
    if (_token.empty()) {
        Wire::AccessTokenRequest request;
        request.grant_type = "client_credentials";
        request.client_id = _service->ClientId();
        request.client_secret = _service->ClientSecret();
        // The false is essential: with a token requested, Api would call AccessToken again while
        // _token is still empty, and the two would recurse without end.
        Reply reply = Api("POST", Wire::Endpoints::ACCESS_TOKEN, request.ToJson(), false);
        EXPECT_EQ(reply.Status, 200) << reply.Body;
        _token = Parse<Wire::AccessTokenResponse>(reply).access_token;
    }
    return _token;
}

Reply LocalService::Api(const std::string& pMethod, const std::string& pEndpoint, const std::string& pBody,
                        bool pWithToken) {
    HeaderList headers;
    if (pWithToken) headers.emplace_back("Access-Token", AccessToken());
    return Client().Send(pMethod, std::string("/v8/") + pEndpoint, pBody, headers);
}

Session SessionOf(const Wire::AuthResponse& pAuth) {
    Session s;
    // The ticket is taken even when the nested member details are absent; the other fields then
    // stay empty and CustId stays 0. The password is not in the response, so SignUp, SignIn and
    // FullMember add it themselves.
    s.Ticket = pAuth.AuthTicket;
    if (pAuth.Details && pAuth.Details->MemberDetailStatusResponse &&
        pAuth.Details->MemberDetailStatusResponse->MemberDetailResponse) {
        const auto& m = *pAuth.Details->MemberDetailStatusResponse->MemberDetailResponse;
        s.Email = m.Email;
        s.Emh = m.EmailHash;
        s.Gmt = m.GlobalMemberToken;
        s.Oat = m.OnlineAccountToken;
        s.RegLevel = m.RegLevel;
        s.CustId = m.CustId;
    }
    return s;
}

Session LocalService::SignUp(const std::string& pEmail, const std::string& pPassword,
                             const std::string& pFirst, const std::string& pLast) {
    Wire::MiniRegRequest request;
    request.FirstName = pFirst;
    request.LastName = pLast;
    request.Em = pEmail;
    request.Password = pPassword;
    Reply reply = Call("POST", Wire::Endpoints::REG_MINI_PLUS, request);
    EXPECT_EQ(reply.Status, 200) << reply.Body;
    Session s = SessionOf(Parse<Wire::AuthResponse>(reply));
    EXPECT_FALSE(s.Ticket.empty()) << reply.Body;
    s.Password = pPassword;
    return s;
}

Session LocalService::SignIn(const std::string& pEmail, const std::string& pPassword) {
    Wire::LoginRequest request;
    request.Em = pEmail;
    request.Password = pPassword;
    Reply reply = Call("POST", Wire::Endpoints::LOGIN, request);
    EXPECT_EQ(reply.Status, 200) << reply.Body;
    Session s = SessionOf(Parse<Wire::AuthResponse>(reply));
    s.Password = pPassword;
    return s;
}

Wire::FullRegRequest LocalService::FullRegistration(const std::string& pTicket) const {
    Wire::FullRegRequest request;
    request.AuthTicket = pTicket;
    request.Title = "Ms.";
    request.FirstName = "Ada";
    request.LastName = "Lovelace";
    request.AddressLine1 = "12 ELM ST";
    request.City = "PORTLAND";
    request.State = "OR";
    request.ZipCode = "97204";
    request.DOB = "12/10/1985";
    request.SubscriptionCodes = "QELCOM,RAFFO";
    return request;
}

Session LocalService::FullMember(const std::string& pEmail) {
    Session s = SignUp(pEmail);
    // The ticket from the sign-up authorizes the update. The returned session is built from the
    // update's reply, so its ticket and tokens are the ones issued there; only the password is
    // carried over.
    Reply reply = Call("PUT", Wire::Endpoints::UPDATE_MEMBER, FullRegistration(s.Ticket));
    EXPECT_EQ(reply.Status, 200) << reply.Body;
    Session full = SessionOf(Parse<Wire::AuthResponse>(reply));
    EXPECT_EQ(full.RegLevel, "FullReg") << reply.Body;
    full.Password = s.Password;
    return full;
}

Wire::GameLoadResponse LocalService::GameLoad(const Session& pSession) {
    Wire::GameLoadRequest request;
    request.Emh = pSession.Emh;
    request.Gmt = pSession.Gmt;
    Reply reply = Call("POST", Wire::Endpoints::GAME_LOAD, request);
    EXPECT_EQ(reply.Status, 200) << reply.Body;
    return Parse<Wire::GameLoadResponse>(reply);
}

Reply LocalService::SetProgress(const std::string& pBody) {
    // Goes around Api: the path has no /v8/ prefix and no access token is sent. The status is not
    // checked here, so the caller has to look at the reply.
    return Client().Send("POST", "/test/progress", pBody);
}

int32_t LocalService::Balance(const Session& pSession) {
    Wire::TokenBalanceRequest request;
    request.Emh = pSession.Emh;
    request.Gmt = pSession.Gmt;
    request.OnlineAccountToken = pSession.Gmt;
    Reply reply = Call("POST", Wire::Endpoints::TOKEN_BALANCE, request);
    EXPECT_EQ(reply.Status, 200) << reply.Body;
    return Parse<Wire::TokenBalanceResponse>(reply).balance;
}

int StatusOf(const Wire::GameLoadResponse& pLoad, int pId) {
    // A load without game data gives the same -1 as an id that is not found, so a test cannot tell
    // the two apart by this value.
    if (!pLoad.gameData || !pLoad.gameData->content) return -1;
    for (const auto& content : *pLoad.gameData->content)
        if (content.actions)
            for (const auto& action : *content.actions)
                if (action.id == pId) return action.status;
    return -1;
}

// World, destination, type and game class must all match. The result points into pLoad, so the
// load must be kept in a variable: a pointer taken from a temporary GameLoad result dangles after
// the statement.
const Wire::QelAction* FindAction(const Wire::GameLoadResponse& pLoad, int pWorld, int pDestination,
                                  const std::string& pType, const std::string& pGameClass) {
    if (!pLoad.gameData || !pLoad.gameData->content) return nullptr;
    // Both loops bind by reference; iterating over copies would return the address of a local.
    for (const auto& content : *pLoad.gameData->content)
        if (content.actions)
            for (const auto& action : *content.actions)
                if (action.world == pWorld && action.destination == pDestination && action.type == pType &&
                    action.game_class == pGameClass)
                    return &action;
    return nullptr;
}

}  // namespace QelServerTest
