// SQLite implementation of IStorage: WAL, one connection per concurrent operation (a small pool),
// every statement prepared with parameters, write transactions with BEGIN IMMEDIATE, one writer
// at a time.
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "server/Storage.h"
#include "server/Util.h"

namespace QelServer {

namespace {

class Db;

class Stmt {
public:
    Stmt(sqlite3* pDb, sqlite3_stmt* pStmt) : _db(pDb), _stmt(pStmt) {}
    Stmt(const Stmt&) = delete;
    ~Stmt() {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
    }
    Stmt& Bind(int i, int64_t v) {
        Check(sqlite3_bind_int64(_stmt, i, v));
        return *this;
    }
    Stmt& Bind(int i, int v) { return Bind(i, static_cast<int64_t>(v)); }
    Stmt& Bind(int i, const std::string& v) {
        Check(sqlite3_bind_text(_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while there is a row.
    bool Step() {
        int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("sqlite step: ") + sqlite3_errmsg(_db));
    }
    void Run() {
        while (Step()) {
        }
    }
    int64_t Int(int c) const { return sqlite3_column_int64(_stmt, c); }
    std::string Text(int c) const {
        auto p = sqlite3_column_text(_stmt, c);
        return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(_stmt, c)) : "";
    }
    int Changes() const { return sqlite3_changes(_db); }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) throw std::runtime_error(std::string("sqlite bind: ") + sqlite3_errmsg(_db));
    }
    sqlite3* _db;
    sqlite3_stmt* _stmt;
};

class Db {
public:
    explicit Db(sqlite3* pHandle) : _h(pHandle) {}
    ~Db() {
        for (auto& [sql, stmt] : _cache) sqlite3_finalize(stmt);
        sqlite3_close(_h);
    }
    Stmt Prepare(const char* pSql) {
        auto it = _cache.find(pSql);
        if (it == _cache.end()) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(_h, pSql, -1, &stmt, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(_h));
            it = _cache.emplace(pSql, stmt).first;
        }
        return Stmt(_h, it->second);
    }
    void Exec(const char* pSql) {
        char* error = nullptr;
        if (sqlite3_exec(_h, pSql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string text = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error("sqlite exec: " + text);
        }
    }
    sqlite3* Handle() { return _h; }

private:
    sqlite3* _h;
    std::unordered_map<const char*, sqlite3_stmt*> _cache;  // keyed by the literal's address
};

// A write transaction: BEGIN IMMEDIATE, COMMIT on Commit(), ROLLBACK otherwise.
class Tx {
public:
    explicit Tx(Db& pDb) : _db(pDb) { _db.Prepare("BEGIN IMMEDIATE").Run(); }
    ~Tx() {
        if (!_done) {
            try {
                _db.Prepare("ROLLBACK").Run();
            } catch (...) {
            }
        }
    }
    void Commit() {
        _db.Prepare("COMMIT").Run();
        _done = true;
    }

private:
    Db& _db;
    bool _done = false;
};

const char* SCHEMA = R"SQL(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS members(
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL, email_key TEXT NOT NULL UNIQUE, email_hash TEXT NOT NULL UNIQUE,
  gmt TEXT NOT NULL UNIQUE, oat TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL DEFAULT '',
  email_verified INTEGER NOT NULL DEFAULT 0, reg_level TEXT NOT NULL,
  title TEXT NOT NULL DEFAULT '', first_name TEXT NOT NULL DEFAULT '', last_name TEXT NOT NULL DEFAULT '',
  address1 TEXT NOT NULL DEFAULT '', address2 TEXT NOT NULL DEFAULT '', city TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL DEFAULT '', zip TEXT NOT NULL DEFAULT '', dob TEXT NOT NULL DEFAULT '',
  subscriptions TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL, full_reg_at INTEGER NOT NULL DEFAULT 0,
  is_test INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS tokens(kind TEXT NOT NULL, hash TEXT NOT NULL, member_id INTEGER NOT NULL,
  expires_at INTEGER NOT NULL, PRIMARY KEY(kind, hash));
CREATE INDEX IF NOT EXISTS tokens_expiry ON tokens(expires_at);
CREATE TABLE IF NOT EXISTS bank(member_id INTEGER PRIMARY KEY, balance INTEGER NOT NULL CHECK(balance >= 0),
  earned INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS ledger(id INTEGER PRIMARY KEY, member_id INTEGER NOT NULL, amount INTEGER NOT NULL,
  kind TEXT NOT NULL, note TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS ledger_member ON ledger(member_id);
CREATE TABLE IF NOT EXISTS rounds(hash TEXT PRIMARY KEY, member_id INTEGER NOT NULL, action_id INTEGER NOT NULL,
  game_id INTEGER NOT NULL, max_score INTEGER NOT NULL, day TEXT NOT NULL, chest INTEGER NOT NULL,
  created_at INTEGER NOT NULL, expires_at INTEGER NOT NULL, used_at INTEGER NOT NULL DEFAULT 0,
  score INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS rounds_member ON rounds(member_id, action_id, day);
CREATE TABLE IF NOT EXISTS progress(member_id INTEGER NOT NULL, day TEXT NOT NULL, action_id INTEGER NOT NULL,
  status INTEGER NOT NULL, PRIMARY KEY(member_id, day, action_id));
CREATE TABLE IF NOT EXISTS entries(id INTEGER PRIMARY KEY, member_id INTEGER NOT NULL, sweep_id INTEGER NOT NULL,
  count INTEGER NOT NULL, source TEXT NOT NULL, day TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS entries_member ON entries(member_id, sweep_id);
CREATE TABLE IF NOT EXISTS visits(member_id INTEGER NOT NULL, day TEXT NOT NULL, PRIMARY KEY(member_id, day));
CREATE TABLE IF NOT EXISTS promo_claims(member_id INTEGER NOT NULL, promo_key TEXT NOT NULL,
  claimed_at INTEGER NOT NULL, PRIMARY KEY(member_id, promo_key));
CREATE TABLE IF NOT EXISTS outbox(id INTEGER PRIMARY KEY, created_at INTEGER NOT NULL, to_addr TEXT NOT NULL,
  subject TEXT NOT NULL, body TEXT NOT NULL, link TEXT NOT NULL, kind TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS analytics(id INTEGER PRIMARY KEY, received_at INTEGER NOT NULL, body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS analytics_ids(event_id TEXT PRIMARY KEY);
)SQL";

const char* MEMBER_COLUMNS =
    "id, email, email_key, email_hash, gmt, oat, password_hash, email_verified, reg_level, title, "
    "first_name, last_name, address1, address2, city, state, zip, dob, subscriptions, created_at, "
    "full_reg_at, is_test";

Member ReadMember(Stmt& s) {
    Member m;
    m.Id = s.Int(0);
    m.Email = s.Text(1);
    m.EmailKey = s.Text(2);
    m.EmailHash = s.Text(3);
    m.Gmt = s.Text(4);
    m.Oat = s.Text(5);
    m.PasswordHash = s.Text(6);
    m.EmailVerified = s.Int(7) != 0;
    m.RegLevel = s.Text(8);
    m.Title = s.Text(9);
    m.FirstName = s.Text(10);
    m.LastName = s.Text(11);
    m.AddressLine1 = s.Text(12);
    m.AddressLine2 = s.Text(13);
    m.City = s.Text(14);
    m.State = s.Text(15);
    m.ZipCode = s.Text(16);
    m.DateOfBirth = s.Text(17);
    m.Subscriptions = s.Text(18);
    m.CreatedAt = s.Int(19);
    m.FullRegAt = s.Int(20);
    m.IsTest = s.Int(21) != 0;
    return m;
}

class SqliteStorage final : public IStorage {
public:
    SqliteStorage(std::string pPath, int pConnections) : _path(std::move(pPath)), _max(pConnections) {}

    bool Open(std::string* pError) {
        try {
            auto db = Connect();
            db->Exec(SCHEMA);
            _free.push_back(std::move(db));
            _count = 1;
            return true;
        } catch (const std::exception& e) {
            if (pError) *pError = e.what();
            return false;
        }
    }

    ~SqliteStorage() override {
        std::lock_guard lock(_mutex);
        if (!_free.empty()) {
            try {
                _free.front()->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
            } catch (...) {
            }
        }
        _free.clear();
    }

    // ---- meta ----
    std::optional<std::string> GetMeta(const std::string& pKey) override {
        auto db = Lease();
        auto s = db->Prepare("SELECT value FROM meta WHERE key = ?1");
        s.Bind(1, pKey);
        if (s.Step()) return s.Text(0);
        return std::nullopt;
    }
    void SetMeta(const std::string& pKey, const std::string& pValue) override {
        auto db = WriteLease();
        auto s = db->Prepare(
            "INSERT INTO meta(key, value) VALUES(?1, ?2) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        s.Bind(1, pKey).Bind(2, pValue).Run();
    }

    // ---- members ----
    std::optional<Member> MemberBy(const char* pSql, const std::string& pValue) {
        auto db = Lease();
        auto s = db->Prepare(pSql);
        s.Bind(1, pValue);
        if (s.Step()) return ReadMember(s);
        return std::nullopt;
    }
    std::optional<Member> MemberByEmail(const std::string& pEmailKey) override {
        static const std::string sql =
            std::string("SELECT ") + MEMBER_COLUMNS + " FROM members WHERE email_key = ?1";
        return MemberBy(sql.c_str(), pEmailKey);
    }
    std::optional<Member> MemberByGmt(const std::string& pGmt) override {
        static const std::string sql =
            std::string("SELECT ") + MEMBER_COLUMNS + " FROM members WHERE gmt = ?1";
        return MemberBy(sql.c_str(), pGmt);
    }
    std::optional<Member> MemberById(int64_t pId) override {
        static const std::string sql =
            std::string("SELECT ") + MEMBER_COLUMNS + " FROM members WHERE id = ?1";
        auto db = Lease();
        auto s = db->Prepare(sql.c_str());
        s.Bind(1, pId);
        if (s.Step()) return ReadMember(s);
        return std::nullopt;
    }
    static void BindMember(Stmt& s, const Member& m) {
        s.Bind(1, m.Email).Bind(2, m.EmailKey).Bind(3, m.EmailHash).Bind(4, m.Gmt).Bind(5, m.Oat);
        s.Bind(6, m.PasswordHash).Bind(7, m.EmailVerified ? 1 : 0).Bind(8, m.RegLevel).Bind(9, m.Title);
        s.Bind(10, m.FirstName).Bind(11, m.LastName).Bind(12, m.AddressLine1).Bind(13, m.AddressLine2);
        s.Bind(14, m.City).Bind(15, m.State).Bind(16, m.ZipCode).Bind(17, m.DateOfBirth);
        s.Bind(18, m.Subscriptions).Bind(19, m.CreatedAt).Bind(20, m.FullRegAt).Bind(21, m.IsTest ? 1 : 0);
    }
    bool InsertMember(Member& pMember) override {
        auto db = WriteLease();
        Tx tx(*db);
        {
            auto s = db->Prepare(
                "INSERT INTO members(email, email_key, email_hash, gmt, oat, password_hash, email_verified, "
                "reg_level, title, first_name, last_name, address1, address2, city, state, zip, dob, "
                "subscriptions, created_at, full_reg_at, is_test) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                "?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21) ON CONFLICT DO NOTHING");
            BindMember(s, pMember);
            s.Run();
            if (s.Changes() == 0) return false;
        }
        pMember.Id = sqlite3_last_insert_rowid(db->Handle());
        db->Prepare("INSERT INTO bank(member_id, balance, earned) VALUES(?1, 0, 0)")
            .Bind(1, pMember.Id)
            .Run();
        tx.Commit();
        return true;
    }
    void UpdateMember(const Member& pMember) override {
        auto db = WriteLease();
        auto s = db->Prepare(
            "UPDATE members SET email = ?1, email_key = ?2, email_hash = ?3, gmt = ?4, oat = ?5, "
            "password_hash = ?6, email_verified = ?7, reg_level = ?8, title = ?9, first_name = ?10, "
            "last_name = ?11, address1 = ?12, address2 = ?13, city = ?14, state = ?15, zip = ?16, dob = ?17, "
            "subscriptions = ?18, created_at = ?19, full_reg_at = ?20, is_test = ?21 WHERE id = ?22");
        BindMember(s, pMember);
        s.Bind(22, pMember.Id).Run();
    }
    int64_t CountMembers() override {
        auto db = Lease();
        auto s = db->Prepare("SELECT COUNT(*) FROM members");
        return s.Step() ? s.Int(0) : 0;
    }

    // ---- tokens ----
    void PutToken(const std::string& pKind, const std::string& pHash, int64_t pMemberId,
                  int64_t pExpiresAt) override {
        auto db = WriteLease();
        db->Prepare("INSERT OR REPLACE INTO tokens(kind, hash, member_id, expires_at) VALUES(?1, ?2, ?3, ?4)")
            .Bind(1, pKind)
            .Bind(2, pHash)
            .Bind(3, pMemberId)
            .Bind(4, pExpiresAt)
            .Run();
    }
    std::optional<int64_t> FindToken(const std::string& pKind, const std::string& pHash,
                                     int64_t pNow) override {
        auto db = Lease();
        auto s =
            db->Prepare("SELECT member_id FROM tokens WHERE kind = ?1 AND hash = ?2 AND expires_at > ?3");
        s.Bind(1, pKind).Bind(2, pHash).Bind(3, pNow);
        if (s.Step()) return s.Int(0);
        return std::nullopt;
    }
    std::optional<int64_t> TakeToken(const std::string& pKind, const std::string& pHash,
                                     int64_t pNow) override {
        auto db = WriteLease();
        Tx tx(*db);
        std::optional<int64_t> member;
        {
            auto s =
                db->Prepare("SELECT member_id FROM tokens WHERE kind = ?1 AND hash = ?2 AND expires_at > ?3");
            s.Bind(1, pKind).Bind(2, pHash).Bind(3, pNow);
            if (s.Step()) member = s.Int(0);
        }
        db->Prepare("DELETE FROM tokens WHERE kind = ?1 AND hash = ?2").Bind(1, pKind).Bind(2, pHash).Run();
        tx.Commit();
        return member;
    }
    void DeleteToken(const std::string& pKind, const std::string& pHash) override {
        auto db = WriteLease();
        db->Prepare("DELETE FROM tokens WHERE kind = ?1 AND hash = ?2").Bind(1, pKind).Bind(2, pHash).Run();
    }
    void PurgeExpired(int64_t pNow) override {
        auto db = WriteLease();
        db->Prepare("DELETE FROM tokens WHERE expires_at <= ?1").Bind(1, pNow).Run();
        db->Prepare("DELETE FROM rounds WHERE expires_at <= ?1 AND used_at = 0 AND created_at < ?2")
            .Bind(1, pNow)
            .Bind(2, pNow - 7 * 86400)
            .Run();
    }

    // ---- bank ----
    static BankState ReadBank(Db& db, int64_t pMemberId) {
        auto s = db.Prepare("SELECT balance, earned FROM bank WHERE member_id = ?1");
        s.Bind(1, pMemberId);
        BankState b;
        if (s.Step()) {
            b.Balance = s.Int(0);
            b.Earned = s.Int(1);
        }
        return b;
    }
    static void Book(Db& db, int64_t pMemberId, int64_t pAmount, const std::string& pKind,
                     const std::string& pNote, int64_t pNow) {
        db.Prepare("INSERT INTO ledger(member_id, amount, kind, note, created_at) VALUES(?1, ?2, ?3, ?4, ?5)")
            .Bind(1, pMemberId)
            .Bind(2, pAmount)
            .Bind(3, pKind)
            .Bind(4, pNote)
            .Bind(5, pNow)
            .Run();
        db.Prepare("INSERT INTO bank(member_id, balance, earned) VALUES(?1, 0, 0) ON CONFLICT DO NOTHING")
            .Bind(1, pMemberId)
            .Run();
        db.Prepare(
              "UPDATE bank SET balance = balance + ?2, earned = earned + MAX(?2, 0) WHERE member_id = ?1")
            .Bind(1, pMemberId)
            .Bind(2, pAmount)
            .Run();
    }
    BankState Balance(int64_t pMemberId) override {
        auto db = Lease();
        return ReadBank(*db, pMemberId);
    }
    BankState Credit(int64_t pMemberId, int64_t pAmount, const std::string& pKind, const std::string& pNote,
                     int64_t pNow) override {
        auto db = WriteLease();
        Tx tx(*db);
        if (pAmount > 0) Book(*db, pMemberId, pAmount, pKind, pNote, pNow);
        auto b = ReadBank(*db, pMemberId);
        tx.Commit();
        return b;
    }
    std::optional<BankState> Debit(int64_t pMemberId, int64_t pAmount, const std::string& pKind,
                                   const std::string& pNote, int64_t pNow) override {
        auto db = WriteLease();
        Tx tx(*db);
        auto b = ReadBank(*db, pMemberId);
        if (pAmount < 0 || b.Balance < pAmount) return std::nullopt;
        if (pAmount > 0) Book(*db, pMemberId, -pAmount, pKind, pNote, pNow);
        b = ReadBank(*db, pMemberId);
        tx.Commit();
        return b;
    }

    // ---- rounds and progress ----
    void InsertRound(const Round& r) override {
        auto db = WriteLease();
        Tx tx(*db);
        db->Prepare(
              "INSERT INTO rounds(hash, member_id, action_id, game_id, max_score, day, chest, created_at, "
              "expires_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
            .Bind(1, r.Hash)
            .Bind(2, r.MemberId)
            .Bind(3, r.ActionId)
            .Bind(4, r.GameRecordId)
            .Bind(5, r.MaxScore)
            .Bind(6, r.Day)
            .Bind(7, r.Chest ? 1 : 0)
            .Bind(8, r.CreatedAt)
            .Bind(9, r.ExpiresAt)
            .Run();
        Raise(*db, r.MemberId, r.Day, r.ActionId, 1);
        tx.Commit();
    }
    static void Raise(Db& db, int64_t pMemberId, const std::string& pDay, int pActionId, int pStatus) {
        db.Prepare(
              "INSERT INTO progress(member_id, day, action_id, status) VALUES(?1, ?2, ?3, ?4) "
              "ON CONFLICT(member_id, day, action_id) DO UPDATE SET status = MAX(status, excluded.status)")
            .Bind(1, pMemberId)
            .Bind(2, pDay)
            .Bind(3, pActionId)
            .Bind(4, pStatus)
            .Run();
    }
    static int StatusOf(Db& db, int64_t pMemberId, const std::string& pDay, int pActionId) {
        auto s =
            db.Prepare("SELECT status FROM progress WHERE member_id = ?1 AND day = ?2 AND action_id = ?3");
        s.Bind(1, pMemberId).Bind(2, pDay).Bind(3, pActionId);
        return s.Step() ? static_cast<int>(s.Int(0)) : 0;
    }
    ScoreOutcome SubmitScore(const std::string& pHash, int64_t pMemberId, int pGameRecordId, int pScore,
                             int64_t pNow) override {
        auto db = WriteLease();
        Tx tx(*db);
        ScoreOutcome out;
        Round r;
        int64_t usedAt = 0;
        {
            auto s = db->Prepare(
                "SELECT member_id, action_id, game_id, max_score, day, chest, expires_at, used_at "
                "FROM rounds WHERE hash = ?1");
            s.Bind(1, pHash);
            if (!s.Step()) return out;  // UnknownToken
            r.MemberId = s.Int(0);
            r.ActionId = static_cast<int>(s.Int(1));
            r.GameRecordId = static_cast<int>(s.Int(2));
            r.MaxScore = static_cast<int>(s.Int(3));
            r.Day = s.Text(4);
            r.Chest = s.Int(5) != 0;
            r.ExpiresAt = s.Int(6);
            usedAt = s.Int(7);
        }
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
        if (out.Result != ScoreResult::Accepted) return out;

        db->Prepare("UPDATE rounds SET used_at = ?2, score = ?3 WHERE hash = ?1")
            .Bind(1, pHash)
            .Bind(2, pNow)
            .Bind(3, pScore)
            .Run();
        int64_t credit = pScore;
        if (r.Chest && StatusOf(*db, pMemberId, r.Day, r.ActionId) >= 3) credit = 0;
        if (credit > 0)
            Book(*db, pMemberId, credit, r.Chest ? "chest" : "score",
                 "game " + std::to_string(r.GameRecordId) + " action " + std::to_string(r.ActionId), pNow);
        Raise(*db, pMemberId, r.Day, r.ActionId, r.Chest ? 3 : 2);
        out.Credited = credit;
        out.Bank = ReadBank(*db, pMemberId);
        tx.Commit();
        return out;
    }
    bool HasRound(int64_t pMemberId, int pActionId, const std::string& pDay) override {
        auto db = Lease();
        auto s =
            db->Prepare("SELECT 1 FROM rounds WHERE member_id = ?1 AND action_id = ?2 AND day = ?3 LIMIT 1");
        s.Bind(1, pMemberId).Bind(2, pActionId).Bind(3, pDay);
        return s.Step();
    }
    std::unordered_map<int, int> Statuses(int64_t pMemberId, const std::string& pDay) override {
        auto db = Lease();
        auto s = db->Prepare("SELECT action_id, status FROM progress WHERE member_id = ?1 AND day = ?2");
        s.Bind(1, pMemberId).Bind(2, pDay);
        std::unordered_map<int, int> out;
        while (s.Step()) out[static_cast<int>(s.Int(0))] = static_cast<int>(s.Int(1));
        return out;
    }
    void RaiseStatus(int64_t pMemberId, const std::string& pDay, int pActionId, int pStatus) override {
        auto db = WriteLease();
        Raise(*db, pMemberId, pDay, pActionId, pStatus);
    }

    // ---- entries, visits, promotions ----
    static void Enter(Db& db, int64_t pMemberId, int pSweepId, int pCount, const std::string& pSource,
                      const std::string& pDay, int64_t pNow) {
        db.Prepare(
              "INSERT INTO entries(member_id, sweep_id, count, source, day, created_at) "
              "VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
            .Bind(1, pMemberId)
            .Bind(2, pSweepId)
            .Bind(3, pCount)
            .Bind(4, pSource)
            .Bind(5, pDay)
            .Bind(6, pNow)
            .Run();
        Raise(db, pMemberId, pDay, pSweepId, 2);
    }
    bool AddEntries(int64_t pMemberId, int pSweepId, int pCount, const std::string& pSource,
                    const std::string& pDay, int64_t pNow, bool pOncePerDay) override {
        auto db = WriteLease();
        Tx tx(*db);
        if (pOncePerDay && StatusOf(*db, pMemberId, pDay, pSweepId) >= 2) return false;
        Enter(*db, pMemberId, pSweepId, pCount, pSource, pDay, pNow);
        tx.Commit();
        return true;
    }
    int64_t CountEntries(int64_t pMemberId, int pSweepId) override {
        auto db = Lease();
        auto s =
            db->Prepare("SELECT COALESCE(SUM(count), 0) FROM entries WHERE member_id = ?1 AND sweep_id = ?2");
        s.Bind(1, pMemberId).Bind(2, pSweepId);
        return s.Step() ? s.Int(0) : 0;
    }
    int RecordVisit(int64_t pMemberId, const std::string& pDay) override {
        auto db = WriteLease();
        db->Prepare("INSERT OR IGNORE INTO visits(member_id, day) VALUES(?1, ?2)")
            .Bind(1, pMemberId)
            .Bind(2, pDay)
            .Run();
        auto s = db->Prepare("SELECT COUNT(*) FROM visits WHERE member_id = ?1");
        s.Bind(1, pMemberId);
        return s.Step() ? static_cast<int>(s.Int(0)) : 0;
    }
    bool ClaimPromo(int64_t pMemberId, const std::string& pKey, const PromoGrant& pGrant,
                    const std::string& pDay, int64_t pNow) override {
        auto db = WriteLease();
        Tx tx(*db);
        auto s = db->Prepare(
            "INSERT INTO promo_claims(member_id, promo_key, claimed_at) VALUES(?1, ?2, ?3) "
            "ON CONFLICT DO NOTHING");
        s.Bind(1, pMemberId).Bind(2, pKey).Bind(3, pNow).Run();
        if (s.Changes() == 0) return false;
        if (pGrant.Tokens > 0) Book(*db, pMemberId, pGrant.Tokens, "promo", "promotion " + pKey, pNow);
        for (const auto& [contest, entries] : pGrant.Entries)
            if (entries > 0) Enter(*db, pMemberId, contest, entries, "promo " + pKey, pDay, pNow);
        tx.Commit();
        return true;
    }

    // ---- outbox, analytics ----
    void AddMail(const Mail& m) override {
        auto db = WriteLease();
        db->Prepare(
              "INSERT INTO outbox(created_at, to_addr, subject, body, link, kind) VALUES(?1, ?2, ?3, ?4, ?5, "
              "?6)")
            .Bind(1, m.CreatedAt)
            .Bind(2, m.To)
            .Bind(3, m.Subject)
            .Bind(4, m.Body)
            .Bind(5, m.Link)
            .Bind(6, m.Kind)
            .Run();
    }
    std::vector<Mail> ListMail(int pLimit) override {
        auto db = Lease();
        auto s = db->Prepare(
            "SELECT id, created_at, to_addr, subject, body, link, kind FROM outbox "
            "ORDER BY id DESC LIMIT ?1");
        s.Bind(1, pLimit);
        std::vector<Mail> out;
        while (s.Step())
            out.push_back({s.Int(0), s.Int(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5), s.Text(6)});
        return out;
    }
    void AddAnalytics(const std::string& pBody, int64_t pNow) override {
        auto db = WriteLease();
        db->Prepare("INSERT INTO analytics(received_at, body) VALUES(?1, ?2)")
            .Bind(1, pNow)
            .Bind(2, pBody)
            .Run();
    }
    bool AddAnalyticsEvent(const std::string& pEventId, const std::string& pBody, int64_t pNow) override {
        auto db = WriteLease();
        Tx tx(*db);
        auto s = db->Prepare("INSERT INTO analytics_ids(event_id) VALUES(?1) ON CONFLICT DO NOTHING");
        s.Bind(1, pEventId).Run();
        if (s.Changes() == 0) return false;
        db->Prepare("INSERT INTO analytics(received_at, body) VALUES(?1, ?2)").Bind(1, pNow).Bind(2, pBody).Run();
        tx.Commit();
        return true;
    }
    std::vector<std::string> ListAnalytics() override {
        auto db = Lease();
        auto s = db->Prepare("SELECT body FROM analytics ORDER BY id");
        std::vector<std::string> out;
        while (s.Step()) out.push_back(s.Text(0));
        return out;
    }
    int64_t CountAnalytics() override {
        auto db = Lease();
        auto s = db->Prepare("SELECT COUNT(*) FROM analytics");
        return s.Step() ? s.Int(0) : 0;
    }

private:
    std::unique_ptr<Db> Connect() {
        sqlite3* h = nullptr;
        int rc = sqlite3_open_v2(_path.c_str(), &h,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        auto db = std::make_unique<Db>(h);
        if (rc != SQLITE_OK) throw std::runtime_error(std::string("sqlite open: ") + sqlite3_errmsg(h));
        sqlite3_busy_timeout(h, 10000);
        db->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
        return db;
    }

    struct Lease_ {
        SqliteStorage* Owner;
        std::unique_ptr<Db> Conn;
        Db* operator->() { return Conn.get(); }
        Db& operator*() { return *Conn; }
        ~Lease_() {
            if (Conn) Owner->Release(std::move(Conn));
        }
    };
    // Writers take turns here rather than in SQLite's busy handler, which sleeps between tries.
    struct WriteLease_ {
        std::unique_lock<std::mutex> Turn;
        Lease_ Conn;
        Db* operator->() { return Conn.operator->(); }
        Db& operator*() { return *Conn; }
    };
    WriteLease_ WriteLease() {
        std::unique_lock turn(_writeMutex);
        return WriteLease_{std::move(turn), Lease()};
    }
    Lease_ Lease() {
        std::unique_lock lock(_mutex);
        while (_free.empty()) {
            if (_count < _max) {
                ++_count;
                lock.unlock();
                try {
                    return Lease_{this, Connect()};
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
        return Lease_{this, std::move(conn)};
    }
    void Release(std::unique_ptr<Db> pConn) {
        {
            std::lock_guard lock(_mutex);
            _free.push_back(std::move(pConn));
        }
        _available.notify_one();
    }

    std::string _path;
    int _max;
    int _count = 0;
    std::mutex _mutex;
    std::mutex _writeMutex;
    std::condition_variable _available;
    std::vector<std::unique_ptr<Db>> _free;
};

}  // namespace

std::unique_ptr<IStorage> OpenSqliteStorage(const std::string& pPath, int pConnections, std::string* pError) {
    auto storage = std::make_unique<SqliteStorage>(pPath, pConnections < 1 ? 1 : pConnections);
    if (!storage->Open(pError)) return nullptr;
    return storage;
}

}  // namespace QelServer
