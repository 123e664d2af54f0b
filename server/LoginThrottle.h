#pragma once
// Slows down repeated failed sign-ins for one e-mail: after pFreeFailures failures in a row, each
// further attempt is refused until pBaseDelayMs, doubled per failure beyond the free ones, at most
// pMaxDelayMs, have passed since the last failure. A success forgets the e-mail; failures older
// than pForgetAfterMs are forgotten. Nobody waits: a refused attempt is answered at once. Times are
// passed in, so the rule is testable without waiting.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace QelServer {

class LoginThrottle {
public:
    void Configure(int pFreeFailures, int64_t pBaseDelayMs, int64_t pMaxDelayMs, int64_t pForgetAfterMs);

    // Milliseconds the attempt for this e-mail key must wait at pNowMs (0: none).
    int64_t DelayFor(const std::string& pEmailKey, int64_t pNowMs);
    // An attempt at pNowMs: 0 when it may go on, and then it counts as a failure until
    // RecordSuccess; else the milliseconds still to wait, and it counts for nothing. Counting first
    // means that concurrent attempts cannot all pass before the first of them fails.
    int64_t Admit(const std::string& pEmailKey, int64_t pNowMs);
    void RecordFailure(const std::string& pEmailKey, int64_t pNowMs);
    void RecordSuccess(const std::string& pEmailKey);
    int Failures(const std::string& pEmailKey);

private:
    struct Entry {
        int Count = 0;
        int64_t LastMs = 0;
    };
    void Prune(int64_t pNowMs);
    int64_t DelayLocked(const std::string& pEmailKey, int64_t pNowMs);
    void FailLocked(const std::string& pEmailKey, int64_t pNowMs);

    std::mutex _mutex;
    std::unordered_map<std::string, Entry> _entries;
    int _free = 3;
    int64_t _base = 1000, _max = 8000, _forget = 15 * 60 * 1000;
    int64_t _lastPrune = 0;
};

}  // namespace QelServer
