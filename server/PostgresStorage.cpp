// PostgreSQL implementation of IStorage, for several service instances on one database: a small
// pool of libpq connections, every statement prepared with parameters, each operation one
// transaction at READ COMMITTED. Races between instances are settled by the database itself:
// conditional updates (a debit only where the balance covers it), row locks (a round is taken
// FOR UPDATE, so that a score is accepted once) and unique keys with ON CONFLICT (e-mail,
// promotion claims, analytics ids). Serialization failures and deadlocks are retried a few times.
#include <libpq-fe.h>
#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "server/Storage.h"
#include "server/Util.h"

namespace QelServer {

namespace {

// Thrown for the failures a fresh attempt of the whole transaction can get past.
struct PgRetryable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Tries in all, not repeats: the eighth failure is passed on to the caller.
constexpr int PG_ATTEMPTS = 8;
// Key of the session lock that keeps two instances from creating the tables at the same time.
constexpr int64_t PG_SCHEMA_LOCK = 0x51454c5744;  // "QELWD"

// Owns one PGresult and clears it once. It stays readable after the connection went back to the
// pool, since libpq keeps a result apart from its connection; that is why Once may return it.
// Move-only, as a copy would clear the same result twice.
class PgRows {
public:
    explicit PgRows(PGresult* pResult) : _r(pResult) {}
    PgRows(PgRows&& pOther) noexcept : _r(pOther._r) { pOther._r = nullptr; }
    PgRows(const PgRows&) = delete;
    ~PgRows() {
        if (_r) PQclear(_r);
    }
    int Count() const { return PQntuples(_r); }
    bool Any() const { return Count() > 0; }
    std::string Text(int pRow, int pCol) const {
        return std::string(PQgetvalue(_r, pRow, pCol), static_cast<size_t>(PQgetlength(_r, pRow, pCol)));
    }
    // NULL reads as 0. Row and column have to exist, so callers test Any() first unless the query
    // yields a row for sure, as COUNT does.
    int64_t Int(int pRow, int pCol) const {
        if (PQgetisnull(_r, pRow, pCol)) return 0;
        return std::strtoll(PQgetvalue(_r, pRow, pCol), nullptr, 10);
    }
    // Rows touched by an INSERT, UPDATE or DELETE. An INSERT stopped by ON CONFLICT DO NOTHING
    // gives 0, which is how ClaimPromo and AddAnalyticsEvent notice a repeat.
    int64_t Changed() const {
        const char* n = PQcmdTuples(_r);
        return n && *n ? std::strtoll(n, nullptr, 10) : 0;
    }

private:
    PGresult* _r;
};

// Parameters go as text.
inline std::string PgArg(int64_t pValue) {
    return std::to_string(pValue);
}
inline std::string PgArg(int pValue) {
    return std::to_string(pValue);
}
// The flag columns are INTEGER, so a bool travels as 1 or 0. A string literal would pick this
// overload too, because C++ prefers turning a pointer into bool to building a std::string from it:
// pass std::string.
inline std::string PgArg(bool pValue) {
    return pValue ? "1" : "0";
}
inline std::string PgArg(const std::string& pValue) {
    return pValue;
}

// One connection with the statements prepared on it. It has no lock, so it serves one thread at a
// time; the pool sees to that by leasing it out whole.
class PgConn {
public:
    explicit PgConn(PGconn* pHandle) : _h(pHandle) {}
    ~PgConn() { PQfinish(_h); }
    PgConn(const PgConn&) = delete;

    bool Healthy() const { return PQstatus(_h) == CONNECTION_OK; }
    PGconn* Handle() { return _h; }

    // A statement prepared on this connection the first time it is used.
    template <class... A>
    PgRows Run(const std::string& pSql, const A&... pArgs) {
        std::vector<std::string> values{PgArg(pArgs)...};
        return RunWith(pSql, values);
    }
    // The statement text is the key, so it must not be built from changing values: each new text
    // adds a prepared statement that stays for the life of the connection.
    PgRows RunWith(const std::string& pSql, const std::vector<std::string>& pValues) {
        auto it = _prepared.find(pSql);
        if (it == _prepared.end()) {
            // Entries are never removed, so size + 1 is a fresh name: q1, then q2.
            std::string name = "q" + std::to_string(_prepared.size() + 1);
            Check(PQprepare(_h, name.c_str(), pSql.c_str(), static_cast<int>(pValues.size()), nullptr),
                  "prepare");
            // Stored only after the prepare went through; otherwise a later call would use a name
            // the server does not know. A rollback does not undo a prepared statement, so the
            // entry stays right after one.
            it = _prepared.emplace(pSql, std::move(name)).first;
        }
        std::vector<const char*> values;
        std::vector<int> lengths;
        values.reserve(pValues.size());
        for (const auto& v : pValues) {
            // Text parameters end at a NUL byte: refuse rather than store (or look up) a shorter value.
            if (v.find('\0') != std::string::npos)
                throw std::runtime_error("postgresql: a value holds a NUL byte");
            values.push_back(v.c_str());
            lengths.push_back(static_cast<int>(v.size()));
        }
        return Check(PQexecPrepared(_h, it->second.c_str(), static_cast<int>(values.size()), values.data(),
                                    lengths.data(), nullptr, 0),
                     "statement");
    }
    // Statements without parameters (transaction control, the schema).
    PgRows Exec(const char* pSql) { return Check(PQexec(_h, pSql), "exec"); }

private:
    // Takes over the result at once, so every way out clears it. A null result, as when memory
    // runs out or the request could not be sent, has no SQLSTATE and takes its text from the
    // connection.
    PgRows Check(PGresult* pResult, const char* pWhat) {
        PgRows rows(pResult);
        ExecStatusType status = pResult ? PQresultStatus(pResult) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return rows;
        std::string state;
        if (pResult) {
            const char* s = PQresultErrorField(pResult, PG_DIAG_SQLSTATE);
            if (s) state = s;
        }
        std::string text = std::string("postgresql ") + pWhat + ": " + (state.empty() ? "" : state + " ") +
                           (pResult ? PQresultErrorMessage(pResult) : PQerrorMessage(_h));
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        // 40001 serialization failure, 40P01 deadlock: the database asks for another attempt.
        if (state == "40001" || state == "40P01") throw PgRetryable(text);
        // Other errors, a lost connection included, are no PgRetryable; Transaction decides on its
        // own whether to try again after a lost connection.
        throw std::runtime_error(text);
    }

    PGconn* _h;
    std::unordered_map<std::string, std::string> _prepared;
};

// Asks the socket without waiting (timeout 0). Data, a hang-up, a poll error and a missing socket
// all count as input, so in doubt the connection is replaced.
bool PgHasInput(PGconn* pConn) {
    pollfd fd{PQsocket(pConn), POLLIN, 0};
    return fd.fd < 0 || ::poll(&fd, 1, 0) != 0;
}

// Runs at each start: what exists is left as it is, so a column added to a CREATE TABLE here does
// not reach a table that is already there. Sent as one string through Exec, since a prepared
// statement can hold one command only. The CHECK on balance backs up the condition in Debit, and
// the unique keys are what the ON CONFLICT clauses rest on.
const char* PG_SCHEMA = R"SQL(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS members(
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  email TEXT NOT NULL, email_key TEXT NOT NULL UNIQUE, email_hash TEXT NOT NULL UNIQUE,
  gmt TEXT NOT NULL UNIQUE, oat TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL DEFAULT '',
  email_verified INTEGER NOT NULL DEFAULT 0, reg_level TEXT NOT NULL,
  title TEXT NOT NULL DEFAULT '', first_name TEXT NOT NULL DEFAULT '', last_name TEXT NOT NULL DEFAULT '',
  address1 TEXT NOT NULL DEFAULT '', address2 TEXT NOT NULL DEFAULT '', city TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL DEFAULT '', zip TEXT NOT NULL DEFAULT '', dob TEXT NOT NULL DEFAULT '',
  subscriptions TEXT NOT NULL DEFAULT '', created_at BIGINT NOT NULL, full_reg_at BIGINT NOT NULL DEFAULT 0,
  is_test INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS tokens(kind TEXT NOT NULL, hash TEXT NOT NULL, member_id BIGINT NOT NULL,
  expires_at BIGINT NOT NULL, PRIMARY KEY(kind, hash));
CREATE INDEX IF NOT EXISTS tokens_expiry ON tokens(expires_at);
CREATE TABLE IF NOT EXISTS bank(member_id BIGINT PRIMARY KEY, balance BIGINT NOT NULL CHECK(balance >= 0),
  earned BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS ledger(id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  member_id BIGINT NOT NULL, amount BIGINT NOT NULL, kind TEXT NOT NULL, note TEXT NOT NULL,
  created_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS ledger_member ON ledger(member_id);
CREATE TABLE IF NOT EXISTS rounds(hash TEXT PRIMARY KEY, member_id BIGINT NOT NULL, action_id INTEGER NOT NULL,
  game_id INTEGER NOT NULL, max_score INTEGER NOT NULL, day TEXT NOT NULL, chest INTEGER NOT NULL,
  created_at BIGINT NOT NULL, expires_at BIGINT NOT NULL, used_at BIGINT NOT NULL DEFAULT 0,
  score INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS rounds_member ON rounds(member_id, action_id, day);
CREATE TABLE IF NOT EXISTS progress(member_id BIGINT NOT NULL, day TEXT NOT NULL, action_id INTEGER NOT NULL,
  status INTEGER NOT NULL, PRIMARY KEY(member_id, day, action_id));
CREATE TABLE IF NOT EXISTS entries(id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  member_id BIGINT NOT NULL, sweep_id INTEGER NOT NULL, count INTEGER NOT NULL, source TEXT NOT NULL,
  day TEXT NOT NULL, created_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS entries_member ON entries(member_id, sweep_id);
CREATE TABLE IF NOT EXISTS visits(member_id BIGINT NOT NULL, day TEXT NOT NULL, PRIMARY KEY(member_id, day));
CREATE TABLE IF NOT EXISTS promo_claims(member_id BIGINT NOT NULL, promo_key TEXT NOT NULL,
  claimed_at BIGINT NOT NULL, PRIMARY KEY(member_id, promo_key));
CREATE TABLE IF NOT EXISTS outbox(id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  created_at BIGINT NOT NULL, to_addr TEXT NOT NULL, subject TEXT NOT NULL, body TEXT NOT NULL,
  link TEXT NOT NULL, kind TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS analytics(id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  received_at BIGINT NOT NULL, body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS analytics_ids(event_id TEXT PRIMARY KEY);
INSERT INTO meta(key, value) VALUES('schema_version', '1') ON CONFLICT DO NOTHING;
)SQL";

// PgReadMember reads these by position, so the order here and the column numbers there belong
// together: id is 0, is_test is 21.
const std::string PG_MEMBER_COLUMNS =
    "id, email, email_key, email_hash, gmt, oat, password_hash, email_verified, reg_level, title, "
    "first_name, last_name, address1, address2, city, state, zip, dob, subscriptions, created_at, "
    "full_reg_at, is_test";

Member PgReadMember(const PgRows& r) {
    Member m;
    m.Id = r.Int(0, 0);
    m.Email = r.Text(0, 1);
    m.EmailKey = r.Text(0, 2);
    m.EmailHash = r.Text(0, 3);
    m.Gmt = r.Text(0, 4);
    m.Oat = r.Text(0, 5);
    m.PasswordHash = r.Text(0, 6);
    m.EmailVerified = r.Int(0, 7) != 0;
    m.RegLevel = r.Text(0, 8);
    m.Title = r.Text(0, 9);
    m.FirstName = r.Text(0, 10);
    m.LastName = r.Text(0, 11);
    m.AddressLine1 = r.Text(0, 12);
    m.AddressLine2 = r.Text(0, 13);
    m.City = r.Text(0, 14);
    m.State = r.Text(0, 15);
    m.ZipCode = r.Text(0, 16);
    m.DateOfBirth = r.Text(0, 17);
    m.Subscriptions = r.Text(0, 18);
    m.CreatedAt = r.Int(0, 19);
    m.FullRegAt = r.Int(0, 20);
    m.IsTest = r.Int(0, 21) != 0;
    return m;
}

// The 21 values from email to is_test, as $1 to $21 in both InsertMember and UpdateMember. The id
// is left out: the insert gets it from the database, the update adds it as $22.
std::vector<std::string> PgMemberArgs(const Member& m) {
    return {m.Email,
            m.EmailKey,
            m.EmailHash,
            m.Gmt,
            m.Oat,
            m.PasswordHash,
            PgArg(m.EmailVerified),
            m.RegLevel,
            m.Title,
            m.FirstName,
            m.LastName,
            m.AddressLine1,
            m.AddressLine2,
            m.City,
            m.State,
            m.ZipCode,
            m.DateOfBirth,
            m.Subscriptions,
            PgArg(m.CreatedAt),
            PgArg(m.FullRegAt),
            PgArg(m.IsTest)};
}

// A member without a bank row gets the BankState defaults, not an error.
BankState PgBankOf(const PgRows& r) {
    BankState b;
    if (r.Any()) {
        b.Balance = r.Int(0, 0);
        b.Earned = r.Int(0, 1);
    }
    return b;
}

// Storage over a pool of connections. The data methods lease one through Once, for a single
// statement, or Transaction, for several that must hold together. The static helpers take the
// PgConn of the running transaction instead; calling a public method from inside one would lease a
// second connection, act outside the transaction and, with a pool of one, wait for itself for
// good. _free and _count are shared under _mutex; the statements themselves run without it.
class PostgresStorage final : public IStorage {
public:
    PostgresStorage(std::string pUri, int pConnections) : _uri(std::move(pUri)), _max(pConnections) {}

    // Must succeed before the data methods are used, and runs before the object is shared, so it
    // touches the pool without the lock. A failure comes back as false with the text in pError.
    bool Open(std::string* pError) {
        try {
            auto db = Connect();
            // Two instances starting at once on a new database would race on CREATE TABLE.
            db->Run("SELECT pg_advisory_lock($1)", PG_SCHEMA_LOCK);
            // The advisory lock belongs to the session, not to a transaction, and this connection
            // goes on into the pool: without an unlock, another instance would wait in Open for as
            // long as the connection stays open.
            try {
                db->Exec(PG_SCHEMA);
            } catch (...) {
                db->Run("SELECT pg_advisory_unlock($1)", PG_SCHEMA_LOCK);
                throw;
            }
            db->Run("SELECT pg_advisory_unlock($1)", PG_SCHEMA_LOCK);
            // Where, never how: the address may carry a password.
            LogInfo(std::string("database postgresql ") + PQdb(db->Handle()) + " on " + PQhost(db->Handle()) +
                    ":" + PQport(db->Handle()));
            _free.push_back(std::move(db));
            _count = 1;
            return true;
        } catch (const std::exception& e) {
            if (pError) *pError = e.what();
            return false;
        }
    }

    // Closes the idle connections. Leases must have ended by now, as each one still points to this
    // object to give its connection back.
    ~PostgresStorage() override {
        std::lock_guard lock(_mutex);
        _free.clear();
    }

    // ---- meta ----
    std::optional<std::string> GetMeta(const std::string& pKey) override {
        auto r = Once([&](PgConn& c) { return c.Run("SELECT value FROM meta WHERE key = $1", pKey); });
        if (r.Any()) return r.Text(0, 0);
        return std::nullopt;
    }
    void SetMeta(const std::string& pKey, const std::string& pValue) override {
        Once([&](PgConn& c) {
            return c.Run(
                "INSERT INTO meta(key, value) VALUES($1, $2) "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                pKey, pValue);
        });
    }
    // Lets several instances agree on one value: the first insert wins and each caller reads back
    // what is stored. The SELECT is a statement of its own because, at READ COMMITTED, it then
    // sees a row that another instance committed while the INSERT waited on it.
    std::string MetaOrInsert(const std::string& pKey, const std::string& pValue) override {
        return Transaction([&](PgConn& c) {
            c.Run("INSERT INTO meta(key, value) VALUES($1, $2) ON CONFLICT DO NOTHING", pKey, pValue);
            auto r = c.Run("SELECT value FROM meta WHERE key = $1", pKey);
            return r.Any() ? r.Text(0, 0) : pValue;
        });
    }

    // ---- members ----
    std::optional<Member> MemberBy(const std::string& pColumn, const std::string& pValue) {
        // pColumn becomes part of the SQL, so it must be a fixed column name and never a value
        // from a request. The three names used here make three prepared statements.
        const std::string sql = "SELECT " + PG_MEMBER_COLUMNS + " FROM members WHERE " + pColumn + " = $1";
        auto r = Once([&](PgConn& c) { return c.Run(sql, pValue); });
        if (r.Any()) return PgReadMember(r);
        return std::nullopt;
    }
    std::optional<Member> MemberByEmail(const std::string& pEmailKey) override {
        return MemberBy("email_key", pEmailKey);
    }
    std::optional<Member> MemberByGmt(const std::string& pGmt) override { return MemberBy("gmt", pGmt); }
    std::optional<Member> MemberById(int64_t pId) override { return MemberBy("id", PgArg(pId)); }
    // False when a unique column (email_key, email_hash, gmt, oat) is taken; pMember is then
    // unchanged. Otherwise the member and an empty bank row appear together.
    bool InsertMember(Member& pMember) override {
        auto id = Transaction([&](PgConn& c) -> int64_t {
            auto r = c.RunWith(
                "INSERT INTO members(email, email_key, email_hash, gmt, oat, password_hash, email_verified, "
                "reg_level, title, first_name, last_name, address1, address2, city, state, zip, dob, "
                "subscriptions, created_at, full_reg_at, is_test) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, "
                "$10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $20, $21) ON CONFLICT DO NOTHING "
                "RETURNING id",
                PgMemberArgs(pMember));
            // RETURNING gives no row when the conflict clause skipped the insert. 0 can stand for
            // that, as the identity values start at 1.
            if (!r.Any()) return 0;
            int64_t newId = r.Int(0, 0);
            c.Run("INSERT INTO bank(member_id, balance, earned) VALUES($1, 0, 0) ON CONFLICT DO NOTHING",
                  newId);
            return newId;
        });
        if (id == 0) return false;
        // Set after Transaction returns, when the id is committed; the function above may run more
        // than once.
        pMember.Id = id;
        return true;
    }
    // Writes every column but the id from pMember, so the last writer wins over the whole row:
    // pass a member just read, not one built from a few fields. An unknown id changes nothing and
    // is not reported.
    void UpdateMember(const Member& pMember) override {
        auto args = PgMemberArgs(pMember);
        args.push_back(PgArg(pMember.Id));
        Once([&](PgConn& c) {
            return c.RunWith(
                "UPDATE members SET email = $1, email_key = $2, email_hash = $3, gmt = $4, oat = $5, "
                "password_hash = $6, email_verified = $7, reg_level = $8, title = $9, first_name = $10, "
                "last_name = $11, address1 = $12, address2 = $13, city = $14, state = $15, zip = $16, "
                "dob = $17, subscriptions = $18, created_at = $19, full_reg_at = $20, is_test = $21 "
                "WHERE id = $22",
                args);
        });
    }
    int64_t CountMembers() override {
        return Once([&](PgConn& c) { return c.Run("SELECT COUNT(*) FROM members"); }).Int(0, 0);
    }

    // ---- tokens ----
    void PutToken(const std::string& pKind, const std::string& pHash, int64_t pMemberId,
                  int64_t pExpiresAt) override {
        // A token put again under the same kind and hash gets the new member and expiry in place
        // of the old ones.
        Once([&](PgConn& c) {
            return c.Run(
                "INSERT INTO tokens(kind, hash, member_id, expires_at) VALUES($1, $2, $3, $4) "
                "ON CONFLICT(kind, hash) DO UPDATE SET member_id = excluded.member_id, "
                "expires_at = excluded.expires_at",
                pKind, pHash, pMemberId, pExpiresAt);
        });
    }
    // Reads without using the token up. It is good while expires_at > pNow, so at the very second
    // of expiry it is already over; TakeToken and PurgeExpired draw the line at the same place.
    std::optional<int64_t> FindToken(const std::string& pKind, const std::string& pHash,
                                     int64_t pNow) override {
        auto r = Once([&](PgConn& c) {
            return c.Run("SELECT member_id FROM tokens WHERE kind = $1 AND hash = $2 AND expires_at > $3",
                         pKind, pHash, pNow);
        });
        if (r.Any()) return r.Int(0, 0);
        return std::nullopt;
    }
    std::optional<int64_t> TakeToken(const std::string& pKind, const std::string& pHash,
                                     int64_t pNow) override {
        // One statement: of two instances taking the same token, only one gets the row back.
        auto r = Once([&](PgConn& c) {
            return c.Run("DELETE FROM tokens WHERE kind = $1 AND hash = $2 RETURNING member_id, expires_at",
                         pKind, pHash);
        });
        // An expired token is deleted as well, but answered as if it were not there.
        if (r.Any() && r.Int(0, 1) > pNow) return r.Int(0, 0);
        return std::nullopt;
    }
    void DeleteToken(const std::string& pKind, const std::string& pHash) override {
        Once([&](PgConn& c) {
            return c.Run("DELETE FROM tokens WHERE kind = $1 AND hash = $2", pKind, pHash);
        });
    }
    // Used rounds stay, so that SubmitScore can still answer Used for them. Unused ones must be
    // expired and also more than 7 days (604800 s) old, which keeps HasRound true for them until
    // then.
    void PurgeExpired(int64_t pNow) override {
        Transaction([&](PgConn& c) {
            c.Run("DELETE FROM tokens WHERE expires_at <= $1", pNow);
            c.Run("DELETE FROM rounds WHERE expires_at <= $1 AND used_at = 0 AND created_at < $2", pNow,
                  pNow - 7 * 86400);
            // Transaction stores the result of the function, so even one with nothing to tell has
            // to return a value.
            return 0;
        });
    }

    // ---- bank ----
    static void Book(PgConn& c, int64_t pMemberId, int64_t pAmount, const std::string& pKind,
                     const std::string& pNote, int64_t pNow) {
        // The ledger line and the bank row change together in the caller's transaction. The insert
        // into bank makes sure that the UPDATE finds a row. GREATEST lets earned only grow: 50
        // adds 50 to both columns, -30 would lower balance alone.
        c.Run("INSERT INTO ledger(member_id, amount, kind, note, created_at) VALUES($1, $2, $3, $4, $5)",
              pMemberId, pAmount, pKind, pNote, pNow);
        c.Run("INSERT INTO bank(member_id, balance, earned) VALUES($1, 0, 0) ON CONFLICT DO NOTHING",
              pMemberId);
        c.Run(
            "UPDATE bank SET balance = balance + $2, earned = earned + GREATEST($2, 0) WHERE member_id = $1",
            pMemberId, pAmount);
    }
    // Reads on the caller's connection and so sees what this transaction has booked but not
    // committed.
    static BankState ReadBank(PgConn& c, int64_t pMemberId) {
        return PgBankOf(c.Run("SELECT balance, earned FROM bank WHERE member_id = $1", pMemberId));
    }
    // Holds the member's bank row until the transaction ends: the steps that read a status and then
    // book on it (a chest, a once-a-day entry) take turns per member across instances.
    static void LockMember(PgConn& c, int64_t pMemberId) {
        // FOR UPDATE locks only rows that exist, so the row is made first.
        c.Run("INSERT INTO bank(member_id, balance, earned) VALUES($1, 0, 0) ON CONFLICT DO NOTHING",
              pMemberId);
        c.Run("SELECT 1 FROM bank WHERE member_id = $1 FOR UPDATE", pMemberId);
    }
    BankState Balance(int64_t pMemberId) override {
        return PgBankOf(Once([&](PgConn& c) {
            return c.Run("SELECT balance, earned FROM bank WHERE member_id = $1", pMemberId);
        }));
    }
    BankState Credit(int64_t pMemberId, int64_t pAmount, const std::string& pKind, const std::string& pNote,
                     int64_t pNow) override {
        return Transaction([&](PgConn& c) {
            // Zero or less books nothing and just returns the bank as it stands.
            if (pAmount > 0) Book(c, pMemberId, pAmount, pKind, pNote, pNow);
            return ReadBank(c, pMemberId);
        });
    }
    std::optional<BankState> Debit(int64_t pMemberId, int64_t pAmount, const std::string& pKind,
                                   const std::string& pNote, int64_t pNow) override {
        // A negative amount would pass the balance test and add tokens.
        if (pAmount < 0) return std::nullopt;
        return Transaction([&](PgConn& c) -> std::optional<BankState> {
            // The condition is checked again on the newest row once a concurrent update commits, so
            // the balance cannot go below zero whichever instance debits.
            auto r = c.Run(
                "UPDATE bank SET balance = balance - $2 WHERE member_id = $1 AND balance >= $2 "
                "RETURNING balance, earned",
                pMemberId, pAmount);
            // No row means too little balance or no bank row at all. With 50 in the bank and two
            // debits of 30 at once, the second waits, finds 20 and ends here.
            if (!r.Any()) return std::nullopt;
            // The ledger holds debits as negative amounts, and earned is not touched. A debit of 0
            // leaves no line.
            if (pAmount > 0)
                c.Run(
                    "INSERT INTO ledger(member_id, amount, kind, note, created_at) VALUES($1, $2, $3, $4, "
                    "$5)",
                    pMemberId, -pAmount, pKind, pNote, pNow);
            return PgBankOf(r);
        });
    }

    // ---- rounds and progress ----
    static void Raise(PgConn& c, int64_t pMemberId, const std::string& pDay, int pActionId, int pStatus) {
        // Status only goes up: a new round (1) at a place that stands at 2 leaves it at 2.
        c.Run(
            "INSERT INTO progress(member_id, day, action_id, status) VALUES($1, $2, $3, $4) "
            "ON CONFLICT(member_id, day, action_id) DO UPDATE "
            "SET status = GREATEST(progress.status, excluded.status)",
            pMemberId, pDay, pActionId, pStatus);
    }
    // 0 stands for no row. This class writes 1 when a round starts, 2 for an accepted score or an
    // entry and 3 for a chest score; RaiseStatus writes what its caller gives.
    static int StatusOf(PgConn& c, int64_t pMemberId, const std::string& pDay, int pActionId) {
        auto r = c.Run("SELECT status FROM progress WHERE member_id = $1 AND day = $2 AND action_id = $3",
                       pMemberId, pDay, pActionId);
        return r.Any() ? static_cast<int>(r.Int(0, 0)) : 0;
    }
    // The round and its status 1 are stored together or not at all. A hash that is already there
    // is an error, as the insert has no conflict clause.
    void InsertRound(const Round& r) override {
        Transaction([&](PgConn& c) {
            c.Run(
                "INSERT INTO rounds(hash, member_id, action_id, game_id, max_score, day, chest, created_at, "
                "expires_at) VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                r.Hash, r.MemberId, r.ActionId, r.GameRecordId, r.MaxScore, r.Day, r.Chest, r.CreatedAt,
                r.ExpiresAt);
            Raise(c, r.MemberId, r.Day, r.ActionId, 1);
            return 0;
        });
    }
    ScoreOutcome SubmitScore(const std::string& pHash, int64_t pMemberId, int pGameRecordId, int pScore,
                             int64_t pNow) override {
        return Transaction([&](PgConn& c) {
            ScoreOutcome out;
            // FOR UPDATE: a second submission of the token waits here and then sees it used.
            auto rows = c.Run(
                "SELECT member_id, action_id, game_id, max_score, day, chest, expires_at, used_at "
                "FROM rounds WHERE hash = $1 FOR UPDATE",
                pHash);
            if (!rows.Any()) return out;  // UnknownToken
            Round r;
            r.MemberId = rows.Int(0, 0);
            r.ActionId = static_cast<int>(rows.Int(0, 1));
            r.GameRecordId = static_cast<int>(rows.Int(0, 2));
            r.MaxScore = static_cast<int>(rows.Int(0, 3));
            r.Day = rows.Text(0, 4);
            r.Chest = rows.Int(0, 5) != 0;
            r.ExpiresAt = rows.Int(0, 6);
            int64_t usedAt = rows.Int(0, 7);
            // The first reason that fits is reported. Used comes before Expired, so a scored round
            // still says Used after its time is over. Both ends of the range count: with MaxScore
            // 5, 0 to 5 pass.
            if (r.MemberId != pMemberId)
                out.Result = ScoreResult::WrongMember;
            else if (r.GameRecordId != pGameRecordId)
                out.Result = ScoreResult::WrongGame;
            else if (usedAt != 0)
                out.Result = ScoreResult::Used;
            else if (r.ExpiresAt <= pNow)
                out.Result = ScoreResult::Expired;
            else if (pScore < 0 || pScore > r.MaxScore)
                out.Result = ScoreResult::OutOfRange;
            else
                out.Result = ScoreResult::Accepted;
            // A refused score does not use the round up: after OutOfRange or WrongGame the same
            // token can still be scored until it expires.
            if (out.Result != ScoreResult::Accepted) return out;

            c.Run("UPDATE rounds SET used_at = $2, score = $3 WHERE hash = $1", pHash, pNow, pScore);
            int64_t credit = pScore;
            // Two rounds for the same chest are two rows, so their row locks do not keep them
            // apart; LockMember does. The second then reads status 3 and gets 0 tokens, yet its
            // score is accepted.
            if (r.Chest) {
                LockMember(c, pMemberId);
                if (StatusOf(c, pMemberId, r.Day, r.ActionId) >= 3) credit = 0;
            }
            if (credit > 0)
                Book(c, pMemberId, credit, r.Chest ? "chest" : "score",
                     "game " + std::to_string(r.GameRecordId) + " action " + std::to_string(r.ActionId),
                     pNow);
            // Raised even when nothing was credited, as with a score of 0. It must come after the
            // StatusOf check, which would otherwise find this very chest taken.
            Raise(c, pMemberId, r.Day, r.ActionId, r.Chest ? 3 : 2);
            out.Credited = credit;
            out.Bank = ReadBank(c, pMemberId);
            return out;
        });
    }
    bool HasRound(int64_t pMemberId, int pActionId, const std::string& pDay) override {
        return Once([&](PgConn& c) {
                   return c.Run(
                       "SELECT 1 FROM rounds WHERE member_id = $1 AND action_id = $2 AND day = $3 LIMIT 1",
                       pMemberId, pActionId, pDay);
               })
            .Any();
    }
    // Actions without a row are missing from the map, which means status 0 as in StatusOf.
    std::unordered_map<int, int> Statuses(int64_t pMemberId, const std::string& pDay) override {
        auto r = Once([&](PgConn& c) {
            return c.Run("SELECT action_id, status FROM progress WHERE member_id = $1 AND day = $2",
                         pMemberId, pDay);
        });
        std::unordered_map<int, int> out;
        for (int i = 0; i < r.Count(); ++i)
            out[static_cast<int>(r.Int(i, 0))] = static_cast<int>(r.Int(i, 1));
        return out;
    }
    void RaiseStatus(int64_t pMemberId, const std::string& pDay, int pActionId, int pStatus) override {
        Transaction([&](PgConn& c) {
            Raise(c, pMemberId, pDay, pActionId, pStatus);
            return 0;
        });
    }

    // ---- entries, visits, promotions ----
    static void Enter(PgConn& c, int64_t pMemberId, int pSweepId, int pCount, const std::string& pSource,
                      const std::string& pDay, int64_t pNow) {
        // The sweepstakes id serves as the action id in progress, and the status goes to at least
        // 2 whatever the source; so an entry made without pOncePerDay also blocks a later one with
        // it on the same day.
        c.Run(
            "INSERT INTO entries(member_id, sweep_id, count, source, day, created_at) "
            "VALUES($1, $2, $3, $4, $5, $6)",
            pMemberId, pSweepId, pCount, pSource, pDay, pNow);
        Raise(c, pMemberId, pDay, pSweepId, 2);
    }
    bool AddEntries(int64_t pMemberId, int pSweepId, int pCount, const std::string& pSource,
                    const std::string& pDay, int64_t pNow, bool pOncePerDay) override {
        return Transaction([&](PgConn& c) {
            if (pOncePerDay) {
                // Lock first, then read: otherwise two requests could both see a status below 2
                // and both enter.
                LockMember(c, pMemberId);
                if (StatusOf(c, pMemberId, pDay, pSweepId) >= 2) return false;
            }
            Enter(c, pMemberId, pSweepId, pCount, pSource, pDay, pNow);
            return true;
        });
    }
    // Adds up the count column, not the rows: entries of 2 and 3 give 5. COALESCE turns the NULL
    // of an empty sum into 0.
    int64_t CountEntries(int64_t pMemberId, int pSweepId) override {
        return Once([&](PgConn& c) {
                   return c.Run(
                       "SELECT COALESCE(SUM(count), 0) FROM entries WHERE member_id = $1 AND sweep_id = $2",
                       pMemberId, pSweepId);
               })
            .Int(0, 0);
    }
    // Returns the number of different days on record for the member, pDay included; a second visit
    // on the same day adds no row.
    int RecordVisit(int64_t pMemberId, const std::string& pDay) override {
        return Transaction([&](PgConn& c) {
            c.Run("INSERT INTO visits(member_id, day) VALUES($1, $2) ON CONFLICT DO NOTHING", pMemberId,
                  pDay);
            return static_cast<int>(
                c.Run("SELECT COUNT(*) FROM visits WHERE member_id = $1", pMemberId).Int(0, 0));
        });
    }
    bool ClaimPromo(int64_t pMemberId, const std::string& pKey, const PromoGrant& pGrant,
                    const std::string& pDay, int64_t pNow) override {
        return Transaction([&](PgConn& c) {
            // A concurrent claim of the same key waits on this row and then finds it taken.
            auto r = c.Run(
                "INSERT INTO promo_claims(member_id, promo_key, claimed_at) VALUES($1, $2, $3) "
                "ON CONFLICT DO NOTHING",
                pMemberId, pKey, pNow);
            // Claim and grant share the transaction: if booking fails, the claim is undone as well
            // and can be made again.
            if (r.Changed() == 0) return false;
            if (pGrant.Tokens > 0) Book(c, pMemberId, pGrant.Tokens, "promo", "promotion " + pKey, pNow);
            for (const auto& [contest, entries] : pGrant.Entries)
                if (entries > 0) Enter(c, pMemberId, contest, entries, "promo " + pKey, pDay, pNow);
            return true;
        });
    }

    // ---- outbox, analytics ----
    void AddMail(const Mail& m) override {
        Once([&](PgConn& c) {
            return c.Run(
                "INSERT INTO outbox(created_at, to_addr, subject, body, link, kind) VALUES($1, $2, $3, $4, "
                "$5, $6)",
                m.CreatedAt, m.To, m.Subject, m.Body, m.Link, m.Kind);
        });
    }
    // Sorted by id rather than created_at, which tells mails of the same second apart.
    std::vector<Mail> ListMail(int pLimit) override {
        auto r = Once([&](PgConn& c) {
            return c.Run(
                "SELECT id, created_at, to_addr, subject, body, link, kind FROM outbox ORDER BY id DESC "
                "LIMIT $1",
                pLimit);
        });
        std::vector<Mail> out;
        // The braces fill Mail by position, so the SELECT list must follow the order of its
        // members.
        for (int i = 0; i < r.Count(); ++i)
            out.push_back({r.Int(i, 0), r.Int(i, 1), r.Text(i, 2), r.Text(i, 3), r.Text(i, 4), r.Text(i, 5),
                           r.Text(i, 6)});
        return out;
    }
    void AddAnalytics(const std::string& pBody, int64_t pNow) override {
        Once([&](PgConn& c) {
            return c.Run("INSERT INTO analytics(received_at, body) VALUES($1, $2)", pNow, pBody);
        });
    }
    bool AddAnalyticsEvent(const std::string& pEventId, const std::string& pBody, int64_t pNow) override {
        // The id and the body go in together; if the body failed alone, its id would block the
        // repeat.
        return Transaction([&](PgConn& c) {
            auto r = c.Run("INSERT INTO analytics_ids(event_id) VALUES($1) ON CONFLICT DO NOTHING", pEventId);
            if (r.Changed() == 0) return false;
            c.Run("INSERT INTO analytics(received_at, body) VALUES($1, $2)", pNow, pBody);
            return true;
        });
    }
    std::vector<std::string> ListAnalytics() override {
        auto r = Once([&](PgConn& c) { return c.Run("SELECT body FROM analytics ORDER BY id"); });
        std::vector<std::string> out;
        for (int i = 0; i < r.Count(); ++i) out.push_back(r.Text(i, 0));
        return out;
    }
    int64_t CountAnalytics() override {
        return Once([&](PgConn& c) { return c.Run("SELECT COUNT(*) FROM analytics"); }).Int(0, 0);
    }

private:
    // Opens a connection or throws; a caller does not get a broken one. PQconnectdb returns a
    // handle even for a failed connect, and that handle holds the error text; null comes only when
    // memory ran out.
    std::unique_ptr<PgConn> Connect() {
        auto db = std::make_unique<PgConn>(PQconnectdb(_uri.c_str()));
        if (!db->Handle()) throw std::runtime_error("postgresql connect: out of memory");
        if (!db->Healthy()) {
            std::string text = PQerrorMessage(db->Handle());
            while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
            throw std::runtime_error("postgresql connect: " + text);
        }
        // "relation already exists, skipping" and the like are no news; errors still arrive.
        PQsetNoticeProcessor(
            db->Handle(), [](void*, const char*) {}, nullptr);
        db->Exec("SET client_encoding = 'UTF8'");
        return db;
    }

    // Gives the connection back when the scope ends, by return or by exception.
    struct PgLease {
        PostgresStorage* Owner;
        std::unique_ptr<PgConn> Conn;
        PgConn& operator*() { return *Conn; }
        ~PgLease() {
            if (Conn) Owner->Release(std::move(Conn));
        }
    };
    // Takes an idle connection, opens one while fewer than _max exist, or waits for Release.
    // _count covers idle and leased ones.
    PgLease Lease() {
        std::unique_lock lock(_mutex);
        while (_free.empty()) {
            if (_count < _max) {
                // The place is reserved before the lock is dropped, so two threads cannot both
                // take the last one. Connecting can be slow and is done without the lock; if it
                // fails, the place is given back.
                ++_count;
                lock.unlock();
                try {
                    return PgLease{this, Connect()};
                } catch (...) {
                    std::lock_guard again(_mutex);
                    --_count;
                    throw;
                }
            }
            _available.wait(lock);
        }
        auto conn = std::move(_free.back());
        _free.pop_back();
        // An idle connection has nothing to read; when it has, the server ended it meanwhile (a
        // restart, an idle timeout, its last word and the close) and another replaces it instead of
        // the request failing on it.
        if (PgHasInput(conn->Handle()) || !conn->Healthy()) {
            // Gives up the place of the dead connection and begins again; closing it happens
            // outside the lock.
            --_count;
            lock.unlock();
            conn.reset();
            return Lease();
        }
        return PgLease{this, std::move(conn)};
    }
    void Release(std::unique_ptr<PgConn> pConn) {
        {
            std::lock_guard lock(_mutex);
            // One still inside a transaction, open or failed, must not reach the next user, whose
            // statements would land in it.
            if (pConn->Healthy() && PQtransactionStatus(pConn->Handle()) == PQTRANS_IDLE)
                _free.push_back(std::move(pConn));
            else
                --_count;  // a broken connection is dropped; the next lease opens a new one
        }
        // Also after a drop, since the waiting thread can then open a connection of its own.
        _available.notify_one();
    }

    // Waits a random time from 1 to 2^attempt ms, at most 64, so that transactions that collided
    // do not meet again in step. Attempt 1 asks for up to 2 ms, attempt 3 for up to 8; the seven
    // waits ask for at most 190 ms in all.
    static void Backoff(int pAttempt) {
        thread_local std::minstd_rand random{std::random_device{}()};
        int limit = 1 << std::min(pAttempt, 6);
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % static_cast<unsigned>(limit)));
    }

    // One statement on its own (autocommit).
    template <class F>
    std::invoke_result_t<F&, PgConn&> Once(F&& pFn) {
        // Only PgRetryable goes round again. After a lost connection the statement may or may not
        // have taken effect, so that error goes to the caller.
        for (int attempt = 1;; ++attempt) {
            auto conn = Lease();
            try {
                return pFn(*conn);
            } catch (const PgRetryable&) {
                if (attempt >= PG_ATTEMPTS) throw;
            }
            Backoff(attempt);
        }
    }
    // pFn inside BEGIN/COMMIT, again from the start when the database asks for another attempt.
    template <class F>
    std::invoke_result_t<F&, PgConn&> Transaction(F&& pFn) {
        // pFn may run several times, so it must change nothing outside the database and hand its
        // outcome back as the return value. Returning early still commits; only an exception rolls
        // back.
        for (int attempt = 1;; ++attempt) {
            auto conn = Lease();
            PgConn& c = *conn;
            bool committing = false;
            try {
                c.Exec("BEGIN");
                auto result = pFn(c);
                // Set before COMMIT is sent: from here on a lost connection may hide a finished
                // commit, and a repeat could book twice.
                committing = true;
                c.Exec("COMMIT");
                return result;
            } catch (const PgRetryable&) {
                Rollback(c);
                if (attempt >= PG_ATTEMPTS) throw;
            } catch (...) {
                // A connection lost before COMMIT was sent took nothing with it: go again on another.
                // Lost during COMMIT, the outcome is unknown and the error stands.
                if (c.Healthy() || committing || attempt >= PG_ATTEMPTS) {
                    Rollback(c);
                    throw;
                }
            }
            // The lease is still held while waiting and ends with this pass of the loop, where
            // Release drops a broken connection.
            Backoff(attempt);
        }
    }
    // Calls PQexec directly, as Exec would throw from inside the catch blocks. On a broken
    // connection the ROLLBACK fails and is ignored; Release drops that connection.
    static void Rollback(PgConn& c) {
        if (PQtransactionStatus(c.Handle()) == PQTRANS_IDLE) return;
        PGresult* r = PQexec(c.Handle(), "ROLLBACK");
        if (r) PQclear(r);
    }

    std::string _uri;
    int _max;
    int _count = 0;
    std::mutex _mutex;
    std::condition_variable _available;
    std::vector<std::unique_ptr<PgConn>> _free;
};

}  // namespace

std::unique_ptr<IStorage> OpenPostgresStorage(const std::string& pUri, int pConnections,
                                              std::string* pError) {
    // At least one, because with a limit of 0 Lease could not open a connection and would wait for
    // good once _free is empty.
    auto storage = std::make_unique<PostgresStorage>(pUri, pConnections < 1 ? 1 : pConnections);
    if (!storage->Open(pError)) return nullptr;
    return storage;
}

// Tests the start only: rfind from position 0 can match nowhere else. Case counts, and a libpq
// string of the form "host=... dbname=..." is not recognised.
bool IsPostgresUri(const std::string& pText) {
    return pText.rfind("postgresql://", 0) == 0 || pText.rfind("postgres://", 0) == 0;
}

}  // namespace QelServer
