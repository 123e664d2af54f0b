/*
 * Serves the JSON reply of a game load, most of which is content shared by the members. The reply
 * is written once with marks where it varies and cut there into a Template; a request then joins
 * the texts with a member's Values and the time. Reply reads the store for what is stale and
 * caches the result in the member's Entry, Ready answers from the cache alone, and Direct builds a
 * reply without it. _templateMutex guards the template and _mutex the entries and their indexes;
 * they are not held together, nor while the store is read.
 */
#include "server/GameLoadCache.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "server/ApiSupport.h"
#include "server/Util.h"

namespace QelServer {

namespace {

// At most this many members' values are kept (a few kilobytes each); beyond it the table starts
// again empty. Whole replies (the size of the content) are kept for the last few loads only: a
// reply serves one second.
constexpr size_t GAME_LOAD_CACHE_MEMBERS = 4096;
constexpr size_t GAME_LOAD_CACHE_REPLIES = 64;

// Values no real reply carries: the template finds its gaps by them. Statuses take one each,
// from GAME_LOAD_STATUS_MARK up.
constexpr int32_t GAME_LOAD_STATUS_MARK = 1800000000;
// Each mark has ten digits and fits an int32_t; the scan in GameLoadBuildTemplate relies on that
// length.
constexpr int32_t GAME_LOAD_USER_MARK = 2100000001;
constexpr int32_t GAME_LOAD_MS_MARK = 2100000002;
constexpr int32_t GAME_LOAD_VISITS_MARK = 2100000003;
constexpr int32_t GAME_LOAD_REWARDS_MARK = 2100000004;
// Holds the quotes too, as the whole JSON string is replaced; the text must match the one put in
// marks.Oat.
constexpr const char* GAME_LOAD_OAT_MARK = "\"qel-gap-online-account-token\"";

std::string_view GameLoadTrim(std::string_view p) {
    while (!p.empty() && (p.front() == ' ' || p.front() == '\t')) p.remove_prefix(1);
    while (!p.empty() && (p.back() == ' ' || p.back() == '\t')) p.remove_suffix(1);
    return p;
}

bool GameLoadSameName(std::string_view pA, std::string_view pB) {
    return pA.size() == pB.size() && std::equal(pA.begin(), pA.end(), pB.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// The weight of one Accept-Encoding element ("gzip;q=0.5"): 1 without a q parameter, 0 for a
// weight that is not a number.
double GameLoadWeight(std::string_view pParams) {
    while (!pParams.empty()) {
        auto semi = pParams.find(';');
        std::string_view param = GameLoadTrim(pParams.substr(0, semi));
        pParams = semi == std::string_view::npos ? std::string_view() : pParams.substr(semi + 1);
        auto eq = param.find('=');
        if (eq == std::string_view::npos || !GameLoadSameName(GameLoadTrim(param.substr(0, eq)), "q")) continue;
        std::string value(GameLoadTrim(param.substr(eq + 1)));
        char* end = nullptr;
        double q = std::strtod(value.c_str(), &end);
        // strtod must use up the whole text: "0.5" gives 0.5, but "0.5x" stops early and gives 0,
        // which refuses the coding.
        if (value.empty() || end != value.c_str() + value.size()) return 0;
        return q;
    }
    return 1;
}

void GameLoadAppendQuoted(std::string& pOut, std::string_view pText) {
    static const char* hex = "0123456789abcdef";
    pOut.push_back('"');
    for (char c : pText) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            pOut.push_back('\\');
            pOut.push_back(c);
        } else if (u < 0x20) {
            pOut += "\\u00";
            pOut.push_back(hex[u >> 4]);
            pOut.push_back(hex[u & 15]);
        } else {
            pOut.push_back(c);
        }
    }
    pOut.push_back('"');
}

Wire::DateTime GameLoadTime(int64_t pMs, int pOffset) {
    return Wire::DateTime::FromUtc(Wire::DateTime::TimePoint{std::chrono::microseconds{pMs * 1000}}, pOffset);
}

// Rounds down before 1970 as well, where % gives a negative rest: 1234 becomes 1000 and -1 becomes
// -1000.
int64_t GameLoadSecondStart(int64_t pMs) {
    return pMs - ((pMs % 1000) + 1000) % 1000;
}

}  // namespace

bool AcceptsGzip(std::string_view pAcceptEncoding) {
    double gzip = -1, any = -1;
    std::string_view rest = pAcceptEncoding;
    while (!rest.empty()) {
        auto comma = rest.find(',');
        std::string_view element = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        auto semi = element.find(';');
        std::string_view name = GameLoadTrim(element.substr(0, semi));
        double q = semi == std::string_view::npos ? 1 : GameLoadWeight(element.substr(semi + 1));
        if (GameLoadSameName(name, "gzip") || GameLoadSameName(name, "x-gzip"))
            gzip = std::max(gzip, q);
        else if (name == "*")
            any = std::max(any, q);
    }
    // gzip by name outranks the wildcard: "gzip;q=0, *" is refused and "*;q=0.5" accepted. Both
    // weights stay at -1 for an empty header, which gives false.
    return gzip >= 0 ? gzip > 0 : any > 0;
}

std::string GzipBytes(std::string_view pData, int pLevel) {
    z_stream z{};
    // 15 window bits plus 16: a gzip header and trailer around the deflate data.
    if (deflateInit2(&z, pLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib cannot start");
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
    // complete.
    std::string out(deflateBound(&z, static_cast<uLong>(pData.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pData.data()));
    z.avail_in = static_cast<uInt>(pData.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) throw std::runtime_error("zlib cannot compress the reply");
    return out;
}

std::shared_ptr<const std::string> GameLoadReply::Gzip() const {
    // Threads sharing a reply compress it once while the others wait; if GzipBytes throws, the
    // next call tries again. _gzipDone is set after the pointer with release order, so a thread
    // that reads true with acquire order sees _gzip too.
    std::call_once(_gzipOnce, [this] {
        _gzip = std::make_shared<const std::string>(GzipBytes(*_plain));
        _gzipDone.store(true, std::memory_order_release);
    });
    return _gzip;
}

// ---- the reply's record ------------------------------------------------------------------

namespace {

// Everything of a reply that is not the content.
struct GameLoadFill {
    std::string Oat;
    int32_t UserId = 0;
    int32_t Ms = 0;
    Wire::DateTime Time;
    bool WithVisits = false;  // false: the content's own value
    int32_t Visits = 0;
    const std::unordered_map<int, int>* Statuses = nullptr;  // by action id
    int32_t StatusMark = 0;                                  // > 0: the k-th action gets mark + k
    Wire::Rewards Rewards;
};

// Builds the whole reply as a record, both for the marked template and for Direct, so the two have
// the same fields. The content is copied from the model, and only the copy is changed.
Wire::GameLoadResponse GameLoadRecord(const GameLoadInput& pIn, const GameLoadFill& pFill) {
    const ContentModel& model = *pIn.Model;
    Wire::GameLoadResponse out;
    out.OnlineAccountToken = pFill.Oat;
    out.UserId = pFill.UserId;
    out.millisecondsToMidnight = pFill.Ms;
    out.currentTime = pFill.Time;
    out.gameData.emplace();
    out.gameData->appData = model.AppData;
    out.gameData->content = model.Content;
    if (pFill.WithVisits) out.gameData->appData->repeatVisitDays = pFill.Visits;
    // Counts the actions across all contents, in the order in which GameLoadBuildTemplate collects
    // ActionIds; mark 1800000002 therefore belongs to ActionIds[2].
    int32_t k = 0;
    for (auto& content : *out.gameData->content) {
        if (!content.actions) continue;
        for (auto& action : *content.actions) {
            if (pFill.StatusMark > 0) {
                action.status = pFill.StatusMark + k++;
            } else if (pFill.Statuses) {
                auto it = pFill.Statuses->find(action.id);
                if (it != pFill.Statuses->end()) action.status = it->second;
            }
        }
    }
    out.rewards = pFill.Rewards;
    out.midtier_urls.emplace();
    out.midtier_urls->rewards_page_url = pIn.Base + "rewards";
    out.midtier_urls->rewards_spin_wheel_game_url = pIn.Base + "rewards/spin";
    out.midtier_urls->rewards_redeem_url = pIn.Base + "rewards/redeem";
    return out;
}

}  // namespace

// One cut reply, good for one model, base address and day offset. It is not changed once built, so
// requests can go on using it while a newer one takes its place.
struct GameLoadCache::Template {
    enum class Kind { Oat, UserId, Ms, Time, Visits, Rewards, Status };
    struct Gap {
        Kind What;
        size_t Status = 0;  // Status: index into Values::Statuses
    };
    std::shared_ptr<const ContentModel> Model;  // kept, so that its address names it
    std::string Base;
    int DayOffset = 0;
    std::vector<std::string> Texts;  // Texts[i] comes before Gaps[i]; one more than the gaps
    std::vector<Gap> Gaps;
    std::vector<int> ActionIds;       // of the status gaps, in order
    std::vector<int32_t> Defaults;    // the content's own status of each
    std::string PublicRewards;        // the rewards of an empty bank
    size_t Fixed = 0;                 // bytes of Texts
};

// What a reply takes from the member, without the time. Statuses runs parallel to ActionIds of the
// template it was filled for, so it must be used with that one.
struct GameLoadCache::Values {
    std::string Oat;  // quoted
    int32_t UserId = 0;
    int32_t Visits = 0;
    std::vector<int32_t> Statuses;
    std::string Rewards;
    bool operator==(const Values&) const = default;
};

// The cache's state for one member, or under id 0 for requests without one. Known counts as
// current only while ValuesVersion equals Version; Last may be dropped while Known stays.
struct GameLoadCache::Entry {
    uint64_t Version = 0;  // changed by every Invalidate
    std::shared_ptr<const Template> Shape;
    uint64_t ValuesVersion = 0;
    std::string Day;  // of Values, and the day whose visit is recorded
    bool HasValues = false;
    Values Known;
    int64_t Second = 0;
    std::shared_ptr<const GameLoadReply> Last;
    uint64_t Held = 0;  // the ticket of Last in the holders' queue
    std::string Gmt, Emh;  // the member's identifiers as they were when Known was read
};

namespace {

std::string GameLoadText(int32_t pValue) {
    return std::to_string(pValue);
}

// The template of the content: the reply written with marks where the gaps are, then cut there.
std::shared_ptr<GameLoadCache::Template> GameLoadBuildTemplate(const GameLoadInput& pIn) {
    using T = GameLoadCache::Template;
    auto t = std::make_shared<T>();
    t->Model = pIn.Model;
    t->Base = pIn.Base;
    t->DayOffset = pIn.DayOffsetMinutes;
    for (const auto& content : pIn.Model->Content)
        if (content.actions)
            for (const auto& action : *content.actions) {
                t->ActionIds.push_back(action.id);
                t->Defaults.push_back(action.status);
            }
    t->PublicRewards = RewardsOf(*pIn.Model, BankState{}).ToJson();

    GameLoadFill marks;
    marks.Oat = "qel-gap-online-account-token";
    marks.UserId = GAME_LOAD_USER_MARK;
    marks.Ms = GAME_LOAD_MS_MARK;
    // A time no reply carries; its text is searched for with its quotes.
    marks.Time = GameLoadTime(86400000LL * 11111 + 1234000, pIn.DayOffsetMinutes);
    marks.WithVisits = true;
    marks.Visits = GAME_LOAD_VISITS_MARK;
    marks.StatusMark = GAME_LOAD_STATUS_MARK;
    // The level helps to make the rewards object unmistakable; the object is replaced as a whole,
    // and the number scan passes this mark over.
    marks.Rewards.level = GAME_LOAD_REWARDS_MARK;
    marks.Rewards.level_name = "qel-gap-rewards";
    std::string text = GameLoadRecord(pIn, marks).ToJson();

    struct Found {
        size_t At, Length;
        T::Gap Gap;
    };
    std::vector<Found> found;
    // A needle must occur exactly once: with a second match in the content the right place would
    // be unknown.
    auto findOnce = [&](const std::string& pNeedle, T::Kind pKind) {
        size_t at = text.find(pNeedle);
        if (at == std::string::npos || text.find(pNeedle, at + 1) != std::string::npos)
            throw std::runtime_error("the game load template cannot be cut");
        found.push_back({at, pNeedle.size(), {pKind, 0}});
    };
    findOnce(GAME_LOAD_OAT_MARK, T::Kind::Oat);
    findOnce("\"" + marks.Time.ToString() + "\"", T::Kind::Time);
    findOnce(marks.Rewards.ToJson(), T::Kind::Rewards);
    // Numbers: every run of digits after ':' that is a mark.
    size_t statusCount = t->ActionIds.size();
    size_t numbers = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != ':' || text[i + 1] < '0' || text[i + 1] > '9') continue;
        size_t end = i + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        // The marks have ten digits; skipping other lengths also keeps stoll from overflowing on
        // long runs.
        if (end - i - 1 != 10) continue;
        long long value = std::stoll(text.substr(i + 1, end - i - 1));
        T::Gap gap{T::Kind::Ms, 0};
        if (value == GAME_LOAD_USER_MARK)
            gap.What = T::Kind::UserId;
        else if (value == GAME_LOAD_MS_MARK)
            gap.What = T::Kind::Ms;
        else if (value == GAME_LOAD_VISITS_MARK)
            gap.What = T::Kind::Visits;
        else if (value >= GAME_LOAD_STATUS_MARK && value < GAME_LOAD_STATUS_MARK + static_cast<long long>(statusCount))
            gap = {T::Kind::Status, static_cast<size_t>(value - GAME_LOAD_STATUS_MARK)};
        else
            continue;
        found.push_back({i + 1, end - i - 1, gap});
        ++numbers;
    }
    // One number per action, plus the user id, the milliseconds and the visits. More or fewer
    // means that the content holds a mark itself or that a field was not written as expected.
    if (numbers != statusCount + 3) throw std::runtime_error("the game load template cannot be cut");
    // The searches ran one after another, while the cut needs the gaps in text order.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.At < b.At; });
    size_t from = 0;
    for (const auto& f : found) {
        if (f.At < from) throw std::runtime_error("the game load template cannot be cut");
        t->Texts.push_back(text.substr(from, f.At - from));
        t->Gaps.push_back(f.Gap);
        from = f.At + f.Length;
    }
    // The tail after the last gap. With 10 actions there are 16 gaps and 17 texts.
    t->Texts.push_back(text.substr(from));
    for (const auto& piece : t->Texts) t->Fixed += piece.size();
    return t;
}

// Values of a reply without a member: user id 0 and the content's own statuses and visit days. The
// token is given with its quotes, as the gap covers them.
GameLoadCache::Values GameLoadPublicValues(const GameLoadCache::Template& pShape, const ContentModel& pModel) {
    GameLoadCache::Values v;
    v.Oat = "\"\"";
    v.Visits = pModel.AppData.repeatVisitDays;
    v.Statuses = pShape.Defaults;
    v.Rewards = pShape.PublicRewards;
    return v;
}

std::string GameLoadAssemble(const GameLoadCache::Template& pShape, const GameLoadCache::Values& pValues,
                             int64_t pSecondMs) {
    using K = GameLoadCache::Template::Kind;
    // Time and milliseconds come from the start of the second, so one text serves that whole
    // second.
    std::string ms = GameLoadText(static_cast<int32_t>(MillisToGameDayEnd(pSecondMs, pShape.DayOffset)));
    std::string time = "\"" + GameLoadTime(pSecondMs, pShape.DayOffset).ToString() + "\"";
    std::string user = GameLoadText(pValues.UserId);
    std::string visits = GameLoadText(pValues.Visits);
    std::string out;
    // An estimate to spare regrowth: 64 bytes for the time and the single numbers, 2 for each
    // status. Longer values just make the string grow.
    out.reserve(pShape.Fixed + pValues.Rewards.size() + pValues.Oat.size() + 64 + pShape.ActionIds.size() * 2);
    for (size_t i = 0; i < pShape.Gaps.size(); ++i) {
        out += pShape.Texts[i];
        const auto& gap = pShape.Gaps[i];
        switch (gap.What) {
            case K::Oat: out += pValues.Oat; break;
            case K::UserId: out += user; break;
            case K::Ms: out += ms; break;
            case K::Time: out += time; break;
            case K::Visits: out += visits; break;
            case K::Rewards: out += pValues.Rewards; break;
            case K::Status: out += GameLoadText(pValues.Statuses[gap.Status]); break;
        }
    }
    out += pShape.Texts.back();
    return out;
}

}  // namespace

GameLoadCache::GameLoadCache() = default;
GameLoadCache::~GameLoadCache() = default;

std::shared_ptr<const GameLoadCache::Template> GameLoadCache::TemplateFor(
    const std::shared_ptr<const ContentModel>& pModel, const std::string& pBase, int pDayOffset) {
    // Building happens under the lock, so requests that arrive together wait for one template. One
    // is kept at a time: another model, base or offset builds again, and callers keep the old one
    // alive through their pointer. If building throws, the old one stays.
    std::lock_guard lock(_templateMutex);
    if (!_template || _template->Model != pModel || _template->Base != pBase ||
        _template->DayOffset != pDayOffset) {
        GameLoadInput in;
        in.Model = pModel;
        in.Base = pBase;
        in.DayOffsetMinutes = pDayOffset;
        _template = GameLoadBuildTemplate(in);
    }
    return _template;
}

// Works in three steps: under the lock it decides what is still good, without the lock it reads
// the store and joins the text, and under the lock again it saves the result if the entry did not
// change meanwhile.
std::shared_ptr<const GameLoadReply> GameLoadCache::Reply(const GameLoadInput& pIn, IStorage& pStore) {
    auto shape = TemplateFor(pIn.Model, pIn.Base, pIn.DayOffsetMinutes);
    int64_t secondMs = GameLoadSecondStart(pIn.NowMs);
    int64_t second = secondMs / 1000;
    int64_t id = pIn.Who ? pIn.Who->Id : 0;
    std::string day = GameDay(second, pIn.DayOffsetMinutes);

    uint64_t version = 0;
    bool needValues = true, needVisit = true;
    Values values;
    {
        std::lock_guard lock(_mutex);
        auto it = _entries.find(id);
        if (it == _entries.end()) {
            if (_entries.size() >= GAME_LOAD_CACHE_MEMBERS) {
                // The queue and the index refer to entries by id, so all three are emptied
                // together.
                _entries.clear();
                _holders.clear();
                _byGmt.clear();
            }
            it = _entries.emplace(id, Entry{}).first;
            // _counter keeps rising, so an entry made again after a clear cannot have the version
            // a running request noted before.
            it->second.Version = ++_counter;
        }
        Entry& e = it->second;
        // With SharedStore a member's values are not taken as current but read again on each
        // request; the public ones do not come from the store and stay usable.
        bool valuesCurrent = e.HasValues && e.ValuesVersion == e.Version && e.Shape == shape && e.Day == day &&
                             (!pIn.SharedStore || !pIn.Who);
        if (valuesCurrent && e.Last && e.Second == second) return e.Last;
        version = e.Version;
        // Day survives Invalidate, so a change to the member later the same day does not record
        // another visit; the known count is carried over instead.
        needVisit = e.Day != day;
        if (valuesCurrent) {
            values = e.Known;
            needValues = false;
        } else if (!needVisit) {
            values.Visits = e.Known.Visits;
        }
    }

    if (needValues) {
        if (!pIn.Who) {
            values = GameLoadPublicValues(*shape, *pIn.Model);
        } else {
            // The visit is written once per member and day; the count stays known after that.
            if (needVisit) values.Visits = pStore.RecordVisit(id, day);
            std::string oat;
            GameLoadAppendQuoted(oat, pIn.Who->Oat);
            values.Oat = std::move(oat);
            values.UserId = pIn.Who->CustId();
            auto statuses = pStore.Statuses(id, day);
            // Starts from the content's statuses, in ActionIds order; stored ones replace them by
            // id, and stored ids the content lacks are ignored.
            values.Statuses = shape->Defaults;
            for (size_t i = 0; i < shape->ActionIds.size(); ++i) {
                auto found = statuses.find(shape->ActionIds[i]);
                if (found != statuses.end()) values.Statuses[i] = found->second;
            }
            values.Rewards = RewardsOf(*pIn.Model, pStore.Balance(id)).ToJson();
        }
    }
    // A member's values were just read again. If they equal those of the reply already made for
    // this second, that reply is returned, and its gzip form is shared as well. Version is not
    // checked, since the values themselves are compared.
    if (pIn.SharedStore) {
        std::lock_guard lock(_mutex);
        auto it = _entries.find(id);
        if (it != _entries.end()) {
            const Entry& e = it->second;
            if (e.HasValues && e.Last && e.Second == second && e.Shape == shape && e.Day == day &&
                e.Known == values)
                return e.Last;
        }
    }
    auto reply = std::make_shared<const GameLoadReply>(GameLoadAssemble(*shape, values, secondMs));

    std::lock_guard lock(_mutex);
    auto it = _entries.find(id);
    // A change stored meanwhile (or an emptied table) leaves this reply uncached.
    if (it == _entries.end() || it->second.Version != version) return reply;
    Entry& e = it->second;
    e.Shape = shape;
    e.ValuesVersion = version;
    e.Day = day;
    e.HasValues = true;
    e.Known = std::move(values);
    e.Second = second;
    e.Last = reply;
    // When the identifier changed, the old key is removed so that Ready no longer finds the member
    // by it.
    if (pIn.Who && e.Gmt != pIn.Who->Gmt) {
        if (!e.Gmt.empty()) _byGmt.erase(e.Gmt);
        e.Gmt = pIn.Who->Gmt;
        _byGmt[e.Gmt] = id;
    }
    if (pIn.Who) e.Emh = pIn.Who->EmailHash;
    // A fresh ticket for each stored reply: if member 7 was queued with 20 and again with 35,
    // popping 20 finds Held at 35 and drops nothing.
    e.Held = ++_counter;
    _holders.emplace_back(id, e.Held);
    // Just the reply is given up. Known stays, so without SharedStore a later request can join a
    // new reply from it and skip the store.
    while (_holders.size() > GAME_LOAD_CACHE_REPLIES) {
        auto [heldId, ticket] = _holders.front();
        _holders.pop_front();
        auto held = _entries.find(heldId);
        // A member whose later reply is queued again keeps that one.
        if (held != _entries.end() && held->second.Held == ticket) held->second.Last.reset();
    }
    return reply;
}

// The short way for a repeated request: no store access and no building. Null means that nothing
// ready fits, and Reply can then be asked. SharedStore rules it out, as the values would have to
// be read again.
std::shared_ptr<const GameLoadReply> GameLoadCache::Ready(const GameLoadInput& pIn, std::string_view pGmt,
                                                          std::string_view pEmh) {
    if (pIn.SharedStore || pGmt.empty() || pEmh.empty()) return nullptr;
    std::shared_ptr<const Template> shape;
    {
        std::lock_guard lock(_templateMutex);
        shape = _template;
    }
    if (!shape || shape->Model != pIn.Model || shape->Base != pIn.Base || shape->DayOffset != pIn.DayOffsetMinutes)
        return nullptr;
    int64_t second = GameLoadSecondStart(pIn.NowMs) / 1000;
    std::string day = GameDay(second, pIn.DayOffsetMinutes);
    std::lock_guard lock(_mutex);
    auto found = _byGmt.find(std::string(pGmt));
    if (found == _byGmt.end()) return nullptr;
    auto it = _entries.find(found->second);
    if (it == _entries.end()) return nullptr;
    const Entry& e = it->second;
    bool current = e.HasValues && e.ValuesVersion == e.Version && e.Shape == shape && e.Day == day && e.Last &&
                   e.Second == second;
    // pGmt just finds the entry; pEmh must also match the value stored with it.
    if (!current || !SecureEquals(e.Emh, pEmh)) return nullptr;
    return e.Last;
}

// Marks the values stale without erasing the entry, so the day's visit stays known, and a Reply
// under way sees the new version and does not cache what it read. Call it after the change is
// stored; called before, a Reply could read the old values and keep them as current.
void GameLoadCache::Invalidate(int64_t pMemberId) {
    std::lock_guard lock(_mutex);
    auto it = _entries.find(pMemberId);
    if (it != _entries.end()) it->second.Version = ++_counter;
}

// Writes the full record afresh, with no template, entry or lock. The time is cut to the second as
// in Reply.
std::string GameLoadCache::Direct(const GameLoadInput& pIn, IStorage* pStore) {
    int64_t secondMs = GameLoadSecondStart(pIn.NowMs);
    GameLoadFill fill;
    fill.Ms = static_cast<int32_t>(MillisToGameDayEnd(secondMs, pIn.DayOffsetMinutes));
    fill.Time = GameLoadTime(secondMs, pIn.DayOffsetMinutes);
    std::unordered_map<int, int> statuses;
    // Without a member or a store the reply has user id 0, the rewards of an empty bank, and the
    // content's own visits and statuses.
    if (!pIn.Who || !pStore) {
        fill.Rewards = RewardsOf(*pIn.Model, BankState{});
        return GameLoadRecord(pIn, fill).ToJson();
    }
    std::string day = GameDay(secondMs / 1000, pIn.DayOffsetMinutes);
    fill.Oat = pIn.Who->Oat;
    fill.UserId = pIn.Who->CustId();
    fill.WithVisits = true;
    fill.Visits = pStore->RecordVisit(pIn.Who->Id, day);
    statuses = pStore->Statuses(pIn.Who->Id, day);
    // fill holds only a pointer, so the map is declared at function level and lives until the
    // record is written.
    fill.Statuses = &statuses;
    fill.Rewards = RewardsOf(*pIn.Model, pStore->Balance(pIn.Who->Id));
    return GameLoadRecord(pIn, fill).ToJson();
}

}  // namespace QelServer
