/*
 * Wraps a storage in another with the same interface: every call goes to the inner storage, and
 * after a write that touches one member's progress the callback receives that member's id. Where
 * the inner result tells whether something was stored, as in Debit, SubmitScore and ClaimPromo, a
 * refusal brings no callback; writes without such a test report as soon as the inner call returns.
 * The callback runs on the caller's thread before the result goes back. An exception from the
 * inner storage therefore leaves the callback uncalled.
 */
#include "server/WatchedStorage.h"

namespace QelServer {

namespace {

class WatchedStorageImpl final : public IStorage {
public:
    // Both arguments are moved in, so the caller gives up the inner storage. The callback must
    // hold a function: it is called without a check, and an empty std::function throws
    // std::bad_function_call when called.
    WatchedStorageImpl(std::unique_ptr<IStorage> pInner, std::function<void(int64_t)> pChanged)
        : _inner(std::move(pInner)), _changed(std::move(pChanged)) {}

    std::optional<std::string> GetMeta(const std::string& pKey) override { return _inner->GetMeta(pKey); }
    void SetMeta(const std::string& pKey, const std::string& pValue) override { _inner->SetMeta(pKey, pValue); }
    std::string MetaOrInsert(const std::string& pKey, const std::string& pValue) override {
        return _inner->MetaOrInsert(pKey, pValue);
    }

    std::optional<Member> MemberByEmail(const std::string& pEmailKey) override {
        return _inner->MemberByEmail(pEmailKey);
    }
    std::optional<Member> MemberByGmt(const std::string& pGmt) override { return _inner->MemberByGmt(pGmt); }
    std::optional<Member> MemberById(int64_t pId) override { return _inner->MemberById(pId); }
    // The member goes through by non-const reference, so the inner storage can write into the
    // caller's object. An insert is not reported; later writes to that member are.
    bool InsertMember(Member& pMember) override { return _inner->InsertMember(pMember); }
    void UpdateMember(const Member& pMember) override {
        _inner->UpdateMember(pMember);
        // The report follows the write, so a callback that reads the member again finds the new
        // record. The other way round it could cache the old one once more.
        _changed(pMember.Id);
    }
    int64_t CountMembers() override { return _inner->CountMembers(); }

    void PutToken(const std::string& pKind, const std::string& pHash, int64_t pMemberId,
                  int64_t pExpiresAt) override {
        _inner->PutToken(pKind, pHash, pMemberId, pExpiresAt);
    }
    std::optional<int64_t> FindToken(const std::string& pKind, const std::string& pHash, int64_t pNow) override {
        return _inner->FindToken(pKind, pHash, pNow);
    }
    std::optional<int64_t> TakeToken(const std::string& pKind, const std::string& pHash, int64_t pNow) override {
        return _inner->TakeToken(pKind, pHash, pNow);
    }
    void DeleteToken(const std::string& pKind, const std::string& pHash) override {
        _inner->DeleteToken(pKind, pHash);
    }
    void PurgeExpired(int64_t pNow) override { _inner->PurgeExpired(pNow); }

    BankState Balance(int64_t pMemberId) override { return _inner->Balance(pMemberId); }
    BankState Credit(int64_t pMemberId, int64_t pAmount, const std::string& pKind, const std::string& pNote,
                     int64_t pNow) override {
        // The new state is kept in a local so that the report can run between the write and the
        // return.
        BankState out = _inner->Credit(pMemberId, pAmount, pKind, pNote, pNow);
        _changed(pMemberId);
        return out;
    }
    std::optional<BankState> Debit(int64_t pMemberId, int64_t pAmount, const std::string& pKind,
                                   const std::string& pNote, int64_t pNow) override {
        auto out = _inner->Debit(pMemberId, pAmount, pKind, pNote, pNow);
        // An empty optional means that nothing was debited, so there is nothing to read again.
        if (out) _changed(pMemberId);
        return out;
    }

    void InsertRound(const Round& pRound) override {
        _inner->InsertRound(pRound);
        _changed(pRound.MemberId);
    }
    ScoreOutcome SubmitScore(const std::string& pHash, int64_t pMemberId, int pGameRecordId, int pScore,
                             int64_t pNow) override {
        ScoreOutcome out = _inner->SubmitScore(pHash, pMemberId, pGameRecordId, pScore, pNow);
        // Any result other than Accepted passes to the caller without a report.
        if (out.Result == ScoreResult::Accepted) _changed(pMemberId);
        return out;
    }
    bool HasRound(int64_t pMemberId, int pActionId, const std::string& pDay) override {
        return _inner->HasRound(pMemberId, pActionId, pDay);
    }
    std::unordered_map<int, int> Statuses(int64_t pMemberId, const std::string& pDay) override {
        return _inner->Statuses(pMemberId, pDay);
    }
    void RaiseStatus(int64_t pMemberId, const std::string& pDay, int pActionId, int pStatus) override {
        _inner->RaiseStatus(pMemberId, pDay, pActionId, pStatus);
        // The inner call returns nothing that tells whether the status rose, so a report is made
        // each time.
        _changed(pMemberId);
    }

    bool AddEntries(int64_t pMemberId, int pSweepId, int pCount, const std::string& pSource,
                    const std::string& pDay, int64_t pNow, bool pOncePerDay) override {
        bool out = _inner->AddEntries(pMemberId, pSweepId, pCount, pSource, pDay, pNow, pOncePerDay);
        // Reported for true and false alike, unlike ClaimPromo, which reports a successful claim
        // and stays quiet otherwise.
        _changed(pMemberId);
        return out;
    }
    int64_t CountEntries(int64_t pMemberId, int pSweepId) override {
        return _inner->CountEntries(pMemberId, pSweepId);
    }

    // The game load records visits itself and keeps the count it was told.
    int RecordVisit(int64_t pMemberId, const std::string& pDay) override {
        return _inner->RecordVisit(pMemberId, pDay);
    }

    bool ClaimPromo(int64_t pMemberId, const std::string& pKey, const PromoGrant& pGrant, const std::string& pDay,
                    int64_t pNow) override {
        bool out = _inner->ClaimPromo(pMemberId, pKey, pGrant, pDay, pNow);
        // One report covers the whole grant, whatever it holds, because the inner storage handles
        // the claim in a single call.
        if (out) _changed(pMemberId);
        return out;
    }

    void AddMail(const Mail& pMail) override { _inner->AddMail(pMail); }
    std::vector<Mail> ListMail(int pLimit) override { return _inner->ListMail(pLimit); }
    void AddAnalytics(const std::string& pBody, int64_t pNow) override { _inner->AddAnalytics(pBody, pNow); }
    bool AddAnalyticsEvent(const std::string& pEventId, const std::string& pBody, int64_t pNow) override {
        return _inner->AddAnalyticsEvent(pEventId, pBody, pNow);
    }
    int64_t CountAnalytics() override { return _inner->CountAnalytics(); }
    std::vector<std::string> ListAnalytics() override { return _inner->ListAnalytics(); }

private:
    std::unique_ptr<IStorage> _inner;
    std::function<void(int64_t)> _changed;
};

}  // namespace

// The class is local to this translation unit, so callers get it through this function and see an
// IStorage. The callback is stored for as long as the returned storage lives, so whatever it
// captures by reference must live at least that long.
std::unique_ptr<IStorage> WatchedStorage(std::unique_ptr<IStorage> pInner,
                                         std::function<void(int64_t pMemberId)> pChanged) {
    return std::make_unique<WatchedStorageImpl>(std::move(pInner), std::move(pChanged));
}

}  // namespace QelServer
