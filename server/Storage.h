#pragma once
// The service's storage, behind one interface: SQLite in the data folder, or PostgreSQL shared by
// several instances.
// Every operation is atomic; the money-like ones (credits, debits, scores, entries, promotion
// claims) run in one transaction each. Secrets are kept as hashes only (TokenHash). A database
// failure is thrown as std::runtime_error; the service catches it at the request it ends.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace QelServer {

struct Member {
    int64_t Id = 0;
    std::string Email;         // as entered
    std::string EmailKey;      // lower-case, unique
    std::string EmailHash;     // EMH: 64 hex digits
    std::string Gmt;           // GMT: a UUID
    std::string Oat;           // OnlineAccountToken
    std::string PasswordHash;  // argon2id; "" = no password (silver member)
    bool EmailVerified = false;
    std::string RegLevel;  // "MiniReg", "MiniRegPlus", "FullReg"
    std::string Title, FirstName, LastName, AddressLine1, AddressLine2, City, State, ZipCode;
    std::string DateOfBirth;    // "yyyy-MM-dd"
    std::string Subscriptions;  // codes joined by ","
    int64_t CreatedAt = 0;
    int64_t FullRegAt = 0;
    bool IsTest = false;
    int32_t CustId() const { return static_cast<int32_t>(100000 + Id); }
};

struct BankState {
    int64_t Balance = 0;
    int64_t Earned = 0;
};

struct Round {
    std::string Hash;  // hash of the security token
    int64_t MemberId = 0;
    int ActionId = 0;      // the game action the round was started for
    int GameRecordId = 0;  // the QelGame id named in the score submission
    int MaxScore = 0;      // what the round can earn times d
    std::string Day;
    int64_t CreatedAt = 0;
    int64_t ExpiresAt = 0;
    bool Chest = false;  // a chest's tokens are credited once per member, chest and day
};

enum class ScoreResult { Accepted, UnknownToken, WrongMember, WrongGame, Used, Expired, OutOfRange };

struct ScoreOutcome {
    ScoreResult Result = ScoreResult::UnknownToken;
    int64_t Credited = 0;
    BankState Bank;
};

struct Mail {
    int64_t Id = 0;
    int64_t CreatedAt = 0;
    std::string To, Subject, Body, Link, Kind;
};

struct PromoGrant {
    int64_t Tokens = 0;
    std::vector<std::pair<int, int>> Entries;  // contest id, entries
};

class IStorage {
public:
    virtual ~IStorage() = default;

    virtual std::optional<std::string> GetMeta(const std::string& pKey) = 0;
    virtual void SetMeta(const std::string& pKey, const std::string& pValue) = 0;
    // The stored value, storing pValue first when there is none; of instances starting together
    // on one database, all get the value the first one stored.
    virtual std::string MetaOrInsert(const std::string& pKey, const std::string& pValue) {
        if (auto stored = GetMeta(pKey)) return *stored;
        SetMeta(pKey, pValue);
        return pValue;
    }

    // Members.
    virtual std::optional<Member> MemberByEmail(const std::string& pEmailKey) = 0;
    virtual std::optional<Member> MemberByGmt(const std::string& pGmt) = 0;
    virtual std::optional<Member> MemberById(int64_t pId) = 0;
    virtual bool InsertMember(Member& pMember) = 0;  // false when the e-mail exists; sets Id
    virtual void UpdateMember(const Member& pMember) = 0;
    virtual int64_t CountMembers() = 0;

    // Hashed secrets of a kind ("access", "ticket", "pst", "verify", "reset", "mandate").
    virtual void PutToken(const std::string& pKind, const std::string& pHash, int64_t pMemberId,
                          int64_t pExpiresAt) = 0;
    virtual std::optional<int64_t> FindToken(const std::string& pKind, const std::string& pHash,
                                             int64_t pNow) = 0;
    // Single use: returns the member and deletes the token in one step.
    virtual std::optional<int64_t> TakeToken(const std::string& pKind, const std::string& pHash,
                                             int64_t pNow) = 0;
    virtual void DeleteToken(const std::string& pKind, const std::string& pHash) = 0;
    virtual void PurgeExpired(int64_t pNow) = 0;

    // Token bank ledger.
    virtual BankState Balance(int64_t pMemberId) = 0;
    virtual BankState Credit(int64_t pMemberId, int64_t pAmount, const std::string& pKind,
                             const std::string& pNote, int64_t pNow) = 0;
    // None (and no change) when the balance is smaller than the amount.
    virtual std::optional<BankState> Debit(int64_t pMemberId, int64_t pAmount, const std::string& pKind,
                                           const std::string& pNote, int64_t pNow) = 0;

    // Rounds and progress (statuses per member, game day and action).
    virtual void InsertRound(const Round& pRound) = 0;
    virtual ScoreOutcome SubmitScore(const std::string& pHash, int64_t pMemberId, int pGameRecordId,
                                     int pScore, int64_t pNow) = 0;
    virtual bool HasRound(int64_t pMemberId, int pActionId, const std::string& pDay) = 0;
    virtual std::unordered_map<int, int> Statuses(int64_t pMemberId, const std::string& pDay) = 0;
    virtual void RaiseStatus(int64_t pMemberId, const std::string& pDay, int pActionId, int pStatus) = 0;

    // Sweepstakes entries (also raises the sweepstakes' status to 2 for the day). With
    // pOncePerDay nothing is recorded (false) when the sweepstakes was entered that day already.
    virtual bool AddEntries(int64_t pMemberId, int pSweepId, int pCount, const std::string& pSource,
                            const std::string& pDay, int64_t pNow, bool pOncePerDay) = 0;
    virtual int64_t CountEntries(int64_t pMemberId, int pSweepId) = 0;

    // Visits: records the day and returns the number of distinct days.
    virtual int RecordVisit(int64_t pMemberId, const std::string& pDay) = 0;

    // Promotions: grants once per member and key; false when claimed before (nothing changes).
    virtual bool ClaimPromo(int64_t pMemberId, const std::string& pKey, const PromoGrant& pGrant,
                            const std::string& pDay, int64_t pNow) = 0;

    // Mail outbox and analytics sink.
    virtual void AddMail(const Mail& pMail) = 0;
    virtual std::vector<Mail> ListMail(int pLimit) = 0;
    virtual void AddAnalytics(const std::string& pBody, int64_t pNow) = 0;
    // An event a client names by its own id: false (nothing stored) when that id arrived before,
    // so that a client may resend a batch whose answer it lost.
    virtual bool AddAnalyticsEvent(const std::string& pEventId, const std::string& pBody, int64_t pNow) = 0;
    virtual int64_t CountAnalytics() = 0;
    // Every stored record, oldest first.
    virtual std::vector<std::string> ListAnalytics() = 0;
};

// Opens (creating when needed) the SQLite database at pPath in WAL mode. Null with pError on failure.
std::unique_ptr<IStorage> OpenSqliteStorage(const std::string& pPath, int pConnections, std::string* pError);
// Connects to the PostgreSQL database named by a libpq URI ("postgresql://user:password@host/db"),
// creating the tables when missing; up to pConnections connections. Null with pError on failure.
std::unique_ptr<IStorage> OpenPostgresStorage(const std::string& pUri, int pConnections, std::string* pError);
// True for "postgresql://..." and "postgres://...".
bool IsPostgresUri(const std::string& pText);

}  // namespace QelServer
