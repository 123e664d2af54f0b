/*
 * Slows repeated login failures per key with a delay that doubles up to a maximum. Admit counts an
 * attempt as failed up front, and RecordSuccess wipes the count. One mutex guards table and
 * settings; DelayLocked, FailLocked and Prune need it held.
 */
#include "server/LoginThrottle.h"

#include <algorithm>

namespace QelServer {

void LoginThrottle::Configure(int pFreeFailures, int64_t pBaseDelayMs, int64_t pMaxDelayMs,
                              int64_t pForgetAfterMs) {
    std::lock_guard lock(_mutex);
    _free = std::max(0, pFreeFailures);
    _base = std::max<int64_t>(0, pBaseDelayMs);
    _max = std::max<int64_t>(0, pMaxDelayMs);
    _forget = std::max<int64_t>(1, pForgetAfterMs);
}

int64_t LoginThrottle::DelayFor(const std::string& pEmailKey, int64_t pNowMs) {
    std::lock_guard lock(_mutex);
    return DelayLocked(pEmailKey, pNowMs);
}

int64_t LoginThrottle::Admit(const std::string& pEmailKey, int64_t pNowMs) {
    std::lock_guard lock(_mutex);
    // Check and count share one lock, so parallel attempts can't pass on the same count. A refused
    // attempt isn't counted.
    if (int64_t wait = DelayLocked(pEmailKey, pNowMs)) return wait;
    FailLocked(pEmailKey, pNowMs);
    return 0;
}

int64_t LoginThrottle::DelayLocked(const std::string& pEmailKey, int64_t pNowMs) {
    auto it = _entries.find(pEmailKey);
    if (it == _entries.end()) return 0;
    const Entry& e = it->second;
    if (pNowMs - e.LastMs >= _forget) {
        _entries.erase(it);
        return 0;
    }
    if (e.Count < _free || _base == 0) return 0;
    // The cap of 30 bounds the shift. With _free 3, _base 1000 and Count 5, two doublings give
    // 4000 ms, unless _max is lower.
    int doublings = std::min(e.Count - _free, 30);
    int64_t delay = std::min(_max, _base << doublings);
    // A clock that steps back counts as no time waited.
    int64_t waited = std::max<int64_t>(0, pNowMs - e.LastMs);
    return std::max<int64_t>(0, delay - waited);
}

void LoginThrottle::RecordFailure(const std::string& pEmailKey, int64_t pNowMs) {
    std::lock_guard lock(_mutex);
    FailLocked(pEmailKey, pNowMs);
}

void LoginThrottle::FailLocked(const std::string& pEmailKey, int64_t pNowMs) {
    Prune(pNowMs);
    Entry& e = _entries[pEmailKey];
    // Prune skips most calls, so a stale entry may still be here; its count restarts.
    if (e.Count > 0 && pNowMs - e.LastMs >= _forget) e.Count = 0;
    ++e.Count;
    e.LastMs = pNowMs;
}

void LoginThrottle::RecordSuccess(const std::string& pEmailKey) {
    std::lock_guard lock(_mutex);
    _entries.erase(pEmailKey);
}

int LoginThrottle::Failures(const std::string& pEmailKey) {
    std::lock_guard lock(_mutex);
    auto it = _entries.find(pEmailKey);
    return it == _entries.end() ? 0 : it->second.Count;
}

void LoginThrottle::Prune(int64_t pNowMs) {
    // Drops forgotten entries now and then, so that the table stays small.
    if (pNowMs - _lastPrune < _forget) return;
    _lastPrune = pNowMs;
    for (auto it = _entries.begin(); it != _entries.end();)
        it = pNowMs - it->second.LastMs >= _forget ? _entries.erase(it) : std::next(it);
}

}  // namespace QelServer
