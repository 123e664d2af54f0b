#pragma once
// The game load reply kept as bytes. The content's JSON is written once per content model, with
// gaps where a member's values go (token, id, visit days, action statuses, rewards, the time);
// a member's values are read once per change of the member's progress (Invalidate) or game day;
// the whole reply is put together once per member and second and compressed once when a caller
// takes gzip. Replies go out as shared bytes, never copied per request.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/Content.h"
#include "server/Storage.h"

namespace QelServer {

// True when an Accept-Encoding value takes gzip: "gzip" (or "x-gzip") with a weight above 0, or
// "*" with a weight above 0 when gzip is not named.
bool AcceptsGzip(std::string_view pAcceptEncoding);
// The gzip member (RFC 1952) of pData.
std::string GzipBytes(std::string_view pData, int pLevel = 6);

class GameLoadReply {
public:
    explicit GameLoadReply(std::string pPlain) : _plain(std::make_shared<const std::string>(std::move(pPlain))) {}
    const std::shared_ptr<const std::string>& Plain() const { return _plain; }
    // Compressed on the first call only.
    std::shared_ptr<const std::string> Gzip() const;
    // Gzip() would answer at once, without compressing.
    bool GzipReady() const { return _gzipDone.load(std::memory_order_acquire); }

private:
    std::shared_ptr<const std::string> _plain;
    mutable std::once_flag _gzipOnce;
    mutable std::shared_ptr<const std::string> _gzip;
    mutable std::atomic<bool> _gzipDone{false};
};

// What a game load needs to know of the service for one request.
struct GameLoadInput {
    std::shared_ptr<const ContentModel> Model;
    const Member* Who = nullptr;  // none: the public load
    int64_t NowMs = 0;
    int DayOffsetMinutes = 0;
    std::string Base;  // the service's address ending in "/"
    // The database is shared with other instances, whose changes this one is not told of: the
    // member's values are read on every load, and a reply is reused only while they stay the same.
    bool SharedStore = false;
};

class GameLoadCache {
public:
    GameLoadCache();
    ~GameLoadCache();
    GameLoadCache(const GameLoadCache&) = delete;
    GameLoadCache& operator=(const GameLoadCache&) = delete;

    // The reply for pIn, at the start of its second (the reply's time and the time to the end of
    // the game day are those of that instant). Reads (and records the visit) through pStore only
    // when the member's values are not known.
    std::shared_ptr<const GameLoadReply> Reply(const GameLoadInput& pIn, IStorage& pStore);
    // The reply Reply would give the member of these identifiers when it is already made for this
    // second and its values are current, else null; never reads the storage. The identifiers are
    // checked against those the reply was made for (the access check stays the caller's).
    std::shared_ptr<const GameLoadReply> Ready(const GameLoadInput& pIn, std::string_view pGmt, std::string_view pEmh);
    // The member's progress changed: its values are read again at its next load. Call it after
    // the change is stored.
    void Invalidate(int64_t pMemberId);

    // The reply written from the records for pIn, as the cache must produce it (for tests).
    static std::string Direct(const GameLoadInput& pIn, IStorage* pStore);

    struct Template;
    struct Values;

private:
    struct Entry;
    std::shared_ptr<const Template> TemplateFor(const std::shared_ptr<const ContentModel>& pModel,
                                                const std::string& pBase, int pDayOffset);

    std::mutex _templateMutex;
    std::shared_ptr<const Template> _template;

    std::mutex _mutex;
    std::unordered_map<int64_t, Entry> _entries;
    std::deque<std::pair<int64_t, uint64_t>> _holders;  // members holding a reply, oldest first, with its ticket
    uint64_t _counter = 0;
    std::unordered_map<std::string, int64_t> _byGmt;  // members with an entry, by their game member token
};

}  // namespace QelServer
