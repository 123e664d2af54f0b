/*
 * Keeps analytics records both in an encrypted file and in memory until a sender reports them
 * taken. Open loads the key and decrypts the file into _records; Add builds a record, seals it,
 * makes room and appends it; Update sends a batch from the front and removes it once it is
 * confirmed. Records that leave go from _records first, and Rewrite then rebuilds the file from
 * that list. _bytes is the sealed size of _records without the file's magic, so the size checks
 * add it. Nothing is kept before Open succeeds, and batches move only when Update is called.
 */
#include "engine/platform/Engagement.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace Engine {
namespace {

using EngagementJson = nlohmann::json;

constexpr char ENGAGEMENT_MAGIC[8] = {'Q', 'E', 'L', 'E', 'Q', 'v', '1', '\0'};
// Each record starts with a little-endian length that counts the nonce and the ciphertext but not
// these four bytes.
constexpr size_t ENGAGEMENT_LENGTH_BYTES = 4;
// Room kept for the drop-count record written after dropping.
constexpr size_t ENGAGEMENT_DROP_RESERVE = 512;

// sodium_init gives 1 when the library was already initialised, so only a negative result means
// failure. The static keeps the answer for later calls.
bool EngagementSodiumReady() {
    static const bool READY = sodium_init() >= 0;
    return READY;
}

// One write may take only part of the data, so the loop moves on by what was accepted. An
// interrupted call is tried again; zero bytes accepted counts as failure, which keeps the loop
// from spinning.
bool EngagementWriteAll(int pFd, const void* pData, size_t pSize) {
    const char* at = static_cast<const char*>(pData);
    while (pSize > 0) {
        ssize_t n = ::write(pFd, at, pSize);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        pSize -= static_cast<size_t>(n);
    }
    return true;
}

// Invalid UTF-8 becomes the replacement character; with the default handler dump would throw
// instead.
std::string EngagementDump(const EngagementJson& pJson) {
    return pJson.dump(-1, ' ', false, EngagementJson::error_handler_t::replace);
}

// The protected store's key: read, or made (for the user alone) when no file is there yet, so
// that the store takes the same key when it first writes.
bool EngagementLoadKey(const std::string& pFile, unsigned char (&pKey)[32], std::string* pError) {
    std::ifstream in(pFile, std::ios::binary);
    if (in) {
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A key of another length is refused and not replaced: a new key could not open the
        // records already sealed.
        bool ok = bytes.size() == sizeof pKey;
        if (ok) std::memcpy(pKey, bytes.data(), sizeof pKey);
        sodium_memzero(bytes.data(), bytes.size());
        if (!ok) *pError = "the key file " + pFile + " is damaged";
        return ok;
    }
    randombytes_buf(pKey, sizeof pKey);
    // O_EXCL fails when a file already exists, for instance one the read above could not open, so
    // an existing key is not overwritten.
    int fd = ::open(pFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *pError = "cannot make the key file " + pFile + ": " + std::strerror(errno);
        return false;
    }
    bool ok = EngagementWriteAll(fd, pKey, sizeof pKey) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) *pError = "cannot write the key file " + pFile;
    return ok;
}

// Sixteen random bytes become 32 hex digits, and the buffer has one more place for the closing
// zero that sodium_bin2hex writes.
std::string EngagementNewId() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

}  // namespace

EngagementQueue::EngagementQueue(std::string pClient) : _client(std::move(pClient)) {}

EngagementQueue::~EngagementQueue() {
    Close();
}

std::string EngagementQueue::QueueFile() const {
    return (std::filesystem::path(_options.folder) / (_client + ".queue")).string();
}

std::string EngagementQueue::LogFile() const {
    return (std::filesystem::path(_options.folder) / (_client + ".jsonl")).string();
}

// "player42" gives the dots and "er42", while "abcd" gives the dots alone, since its last four
// characters would be the whole value.
std::string EngagementQueue::Mask(const std::string& pValue) {
    static const std::string DOTS = "\u2022\u2022\u2022\u2022";
    return pValue.size() <= 4 ? DOTS : DOTS + pValue.substr(pValue.size() - 4);
}

// Case and punctuation are taken out first, so "Access_Token" matches "accesstoken". The listed
// words must match the whole name, so "ticketCount" passes, but "password" is found anywhere, as
// in "oldPassword1".
bool EngagementQueue::IsSecretName(const std::string& pName) {
    std::string name;
    for (char c : pName)
        if (std::isalnum(static_cast<unsigned char>(c))) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* secret : {"password", "ticket", "token", "accesstoken", "oat", "emh", "emailhash"})
        if (name == secret) return true;
    return name.find("password") != std::string::npos;
}

bool EngagementQueue::Open(const Options& pOptions, std::string* pError) {
    Close();
    // Set before anything else, because QueueFile and LogFile build their paths from
    // _options.folder.
    _options = pOptions;
    _records.clear();
    _bytes = 0;
    if (!EngagementSodiumReady()) {
        *pError = "libsodium is not available";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(_options.folder, ec);
    if (!EngagementLoadKey(_options.keyFile, _key, pError)) return false;

    // What an earlier run left: records that no longer open (another key, a write cut short)
    // are dropped, and the file is written again without them.
    bool clean = true;
    std::ifstream in(QueueFile(), std::ios::binary);
    if (in) {
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = sizeof ENGAGEMENT_MAGIC;
        // An empty file counts as clean and gets its magic further down. A wrong magic skips the
        // loop, so Rewrite replaces the content with an empty queue.
        clean = bytes.empty() || (bytes.size() >= at && std::memcmp(bytes.data(), ENGAGEMENT_MAGIC, at) == 0);
        while (clean && at < bytes.size()) {
            // The length itself was cut short; without it no next record can be found, so reading
            // ends here.
            if (bytes.size() - at < ENGAGEMENT_LENGTH_BYTES) {
                clean = false;
                break;
            }
            uint32_t length = 0;
            for (size_t i = 0; i < ENGAGEMENT_LENGTH_BYTES; ++i)
                length |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
            size_t size = ENGAGEMENT_LENGTH_BYTES + length;
            // The length must cover at least the nonce and the authentication tag, 24 + 16 = 40
            // bytes, or the subtractions below would wrap around. It must also fit in what is left
            // of the file.
            if (length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES || bytes.size() - at < size) {
                clean = false;
                break;
            }
            const auto* nonce = reinterpret_cast<const unsigned char*>(bytes.data() + at + ENGAGEMENT_LENGTH_BYTES);
            const unsigned char* cipher = nonce + crypto_secretbox_NONCEBYTES;
            size_t cipherSize = length - crypto_secretbox_NONCEBYTES;
            std::string plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
            bool opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), cipher,
                                                     cipherSize, nonce, _key) == 0;
            // With exceptions turned off, bad JSON gives a discarded value, which the is_object
            // test then turns away like a record that did not open.
            EngagementJson record = opened ? EngagementJson::parse(plain, nullptr, false) : EngagementJson();
            if (record.is_object() && record.value("id", "") != "") {
                uint64_t reports = 0;
                if (record.value("event", "") == DROPPED_EVENT && record["params"].is_object())
                    reports = std::strtoull(record["params"].value("Count", "0").c_str(), nullptr, 10);
                // The sealed bytes are kept as read, so Rewrite can copy them without encrypting
                // again.
                _records.push_back({record["id"].get<std::string>(), plain, bytes.substr(at, size), reports});
                _bytes += size;
            } else {
                // The record's frame is intact, so only this one is lost and reading goes on
                // behind it.
                ++_dropped;
                clean = false;
            }
            at += size;
        }
    }
    if (!clean) Log::Warning("Engagement: the " + _client + " queue held unreadable records; they are dropped");
    if (!clean && !Rewrite()) {
        *pError = "cannot write " + QueueFile();
        return false;
    }
    // A Rewrite above has already opened the file; this handles a clean or absent one, and a file
    // of size zero gets its magic before any record.
    if (_fd < 0) {
        _fd = ::open(QueueFile().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        struct stat info {};
        if (_fd >= 0 && ::fstat(_fd, &info) == 0 && info.st_size == 0)
            EngagementWriteAll(_fd, ENGAGEMENT_MAGIC, sizeof ENGAGEMENT_MAGIC);
    }
    _logFd = ::open(LogFile().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (_fd < 0 || _logFd < 0) {
        *pError = "cannot open the " + _client + " queue or log in " + _options.folder;
        Close();
        return false;
    }
    return true;
}

// May run repeatedly, as Open and the destructor both call it: the descriptors go back to -1. The
// pending poll is forgotten, but its records are still in the file and go out again after the next
// Open. Flush must come first, while _fd is still valid.
void EngagementQueue::Close() {
    Flush();
    if (_fd >= 0) ::close(_fd);
    if (_logFd >= 0) ::close(_logFd);
    _fd = _logFd = -1;
    _inFlight = nullptr;
    _inFlightIds.clear();
    _retryWait = 0;
    sodium_memzero(_key, sizeof _key);
}

void EngagementQueue::Flush() {
    if (_fd >= 0 && _unsynced > 0) ::fdatasync(_fd);
    _unsynced = 0;
}

std::string EngagementQueue::Seal(const std::string& pPlain) const {
    // A plain text of 100 bytes gives a length of 24 + 16 + 100 = 140 and a sealed record of 144
    // bytes, starting with 8c 00 00 00.
    const uint32_t length = static_cast<uint32_t>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + pPlain.size());
    std::string sealed(ENGAGEMENT_LENGTH_BYTES + length, '\0');
    for (size_t i = 0; i < ENGAGEMENT_LENGTH_BYTES; ++i) sealed[i] = static_cast<char>((length >> (8 * i)) & 0xff);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data() + ENGAGEMENT_LENGTH_BYTES);
    // The nonce must be fresh for each record: using one twice under the same key would break
    // secretbox's secrecy. It is stored before the ciphertext because opening needs it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(pPlain.data()),
                          pPlain.size(), nonce, _key);
    return sealed;
}

bool EngagementQueue::Append(const Record& pRecord, const std::string& pSealed) {
    // The file comes first: a record whose write failed is not added to _records, and so is
    // neither counted nor sent.
    if (_fd < 0 || !EngagementWriteAll(_fd, pSealed.data(), pSealed.size())) {
        Log::Error("Engagement: cannot append to the " + _client + " queue");
        return false;
    }
    _records.push_back(pRecord);
    _bytes += pSealed.size();
    if (++_unsynced >= _options.syncEvery) Flush();
    return true;
}

// The queue without the records that left it: a fresh file in place of the old one.
bool EngagementQueue::Rewrite() {
    std::string file = QueueFile();
    // The new content is written and synced under another name, then renamed over the queue, so
    // the queue's name refers to either the whole old file or the whole new one. A failure before
    // the rename leaves the old file and _fd in use.
    std::string temporary = file + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && EngagementWriteAll(fd, ENGAGEMENT_MAGIC, sizeof ENGAGEMENT_MAGIC);
    // Once ok is false nothing more is written, which also covers a descriptor that never opened.
    for (const Record& record : _records) ok = ok && EngagementWriteAll(fd, record.sealed.data(), record.sealed.size());
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        Log::Error("Engagement: cannot write the " + _client + " queue");
        return false;
    }
    // The old descriptor still refers to the replaced file, and appends through it would be lost;
    // hence the reopening. The new file is already synced, so _unsynced starts again at zero.
    if (_fd >= 0) ::close(_fd);
    _fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    _unsynced = 0;
    return _fd >= 0;
}

void EngagementQueue::DropOldest(size_t pNeeded) {
    if (sizeof ENGAGEMENT_MAGIC + _bytes + pNeeded <= _options.maxBytes) return;
    // Down to three quarters at once, so that a full queue is not written again for each event.
    const size_t target = _options.maxBytes / 4 * 3;
    uint64_t dropped = 0, records = 0;
    while (!_records.empty() && sizeof ENGAGEMENT_MAGIC + _bytes + pNeeded > target) {
        _bytes -= _records.front().sealed.size();
        // A drop record that goes hands its count on to the next.
        dropped += _records.front().reports > 0 ? _records.front().reports : 1;
        _records.pop_front();
        ++records;
    }
    if (records == 0) return;
    // This counts records, whereas the reported number unfolds earlier drop records: ten events
    // and a drop record with count 7 add 11 here but report 17.
    _dropped += records;
    Log::Warning("Engagement: the " + _client + " queue is full; " + std::to_string(records) +
                 " oldest record(s) dropped");
    Rewrite();
    // Goes back into Add, where a non-zero count skips DropOldest, so the two do not call each
    // other endlessly. Each removed record added at least 1, so the count cannot be zero here.
    Add("event", DROPPED_EVENT, {{"Count", std::to_string(dropped)}}, dropped);
}

// A value is masked when its key is listed or when it equals the user id, so the id does not show
// under some other parameter name either.
EngagementParams EngagementQueue::Shown(const EngagementParams& pParams) const {
    EngagementParams shown;
    for (const auto& [key, value] : pParams)
        shown[key] = _maskedKeys.count(key) || (!_userId.empty() && value == _userId) ? Mask(value) : value;
    return shown;
}

void EngagementQueue::WriteLog(const std::string& pEvent, const EngagementParams& pShown) {
    // The recorder hears the event even when no log file is open.
    if (_recorder) _recorder(_client, pEvent, pShown);
    if (_logFd < 0) return;
    EngagementJson line = {{"time", static_cast<int64_t>(std::time(nullptr))}, {"event", pEvent}, {"params", pShown}};
    if (!_userId.empty()) line["userId"] = Mask(_userId);
    std::string text = EngagementDump(line) + "\n";
    EngagementWriteAll(_logFd, text.data(), text.size());
}

void EngagementQueue::Add(const std::string& pType, const std::string& pEvent, const EngagementParams& pParams,
                          uint64_t pReports) {
    // Secret parameters are left out before the record is built, so they reach neither the file,
    // the sender nor the log.
    if (!IsOpen()) {
        Log::Warning("Engagement: the " + _client + " client is not started; '" + pEvent + "' is not kept");
        return;
    }
    EngagementParams params;
    for (const auto& [key, value] : pParams) {
        if (IsSecretName(key))
            Log::Warning("Engagement: '" + pEvent + "' carries '" + key + "', which is never sent; left out");
        else
            params[key] = value;
    }
    Record record{EngagementNewId(), "", "", pReports};
    EngagementJson plain = {{"id", record.id},
                            {"type", pType},
                            {"event", pEvent},
                            {pType == "attributes" ? "attributes" : "params", params},
                            {"time", static_cast<int64_t>(std::time(nullptr))}};
    if (!_userId.empty()) plain["userId"] = _userId;
    record.plain = EngagementDump(plain);
    std::string sealed = Seal(record.plain);
    // Checked before any room is made: otherwise the queue would be emptied for an event that
    // could not fit anyway.
    if (sizeof ENGAGEMENT_MAGIC + sealed.size() + ENGAGEMENT_DROP_RESERVE > _options.maxBytes) {
        Log::Warning("Engagement: '" + pEvent + "' is larger than the whole " + _client + " queue; not kept");
        return;
    }
    // The drop-count record has its room kept by the drop before it.
    if (pReports == 0) DropOldest(sealed.size() + ENGAGEMENT_DROP_RESERVE);
    record.sealed = sealed;
    // The log and the recorder hear only of records that reached the queue file.
    if (Append(record, sealed)) WriteLog(pEvent, Shown(params));
}

void EngagementQueue::Track(const std::string& pEvent, const EngagementParams& pParams) {
    if (pEvent.empty()) return;
    Add("event", pEvent, pParams);
}

// Attributes travel the same path as events; the type makes Add store them under "attributes"
// instead of "params".
void EngagementQueue::SetUserAttributes(const EngagementParams& pAttributes) {
    Add("attributes", ATTRIBUTES_EVENT, pAttributes);
}

void EngagementQueue::Update(double pDeltaSeconds) {
    // Syncs at each update, so syncEvery matters only for bursts of records between two updates.
    Flush();
    if (_inFlight) {
        std::optional<bool> answer = _inFlight();
        // No answer yet: the batch stays out and no second one is started, so at most one is in
        // flight.
        if (!answer) return;
        _inFlight = nullptr;
        if (*answer) {
            // Matched by id and not by position, because DropOldest may have removed records from
            // the front while the batch was out. remove_if tests each record once, so _bytes is
            // lowered once for each.
            _records.erase(std::remove_if(_records.begin(), _records.end(),
                                          [&](const Record& pRecord) {
                                              if (!_inFlightIds.count(pRecord.id)) return false;
                                              _bytes -= pRecord.sealed.size();
                                              return true;
                                          }),
                           _records.end());
            // Without this the confirmed records would still be in the file and be sent again by
            // the next run.
            Rewrite();
            _warnedNoAnswer = false;
        } else {
            if (!_warnedNoAnswer)
                Log::Info("Engagement: the " + _client + " sink did not take a batch; it is kept and sent again");
            _warnedNoAnswer = true;
            // The records stay at the front of the queue, so the next batch starts with them
            // again, under the same ids.
            _retryWait = _options.retrySeconds;
        }
        _inFlightIds.clear();
        return;
    }
    // The update that uses up the wait still returns: with 2 seconds and steps of 0.5, four
    // updates count down and the fifth sends.
    if (_retryWait > 0) {
        _retryWait -= pDeltaSeconds;
        return;
    }
    if (!_sender || _records.empty()) return;
    std::string body = "{\"client\":" + EngagementDump(_client) + ",\"events\":[";
    // At least one record goes out, even with a batchSize of 0; otherwise the queue would never
    // empty.
    size_t count = std::min(_records.size(), std::max<size_t>(1, _options.batchSize));
    for (size_t i = 0; i < count; ++i) {
        if (i) body += ',';
        // The plain text is already a JSON object, so it is joined in as it stands.
        body += _records[i].plain;
        _inFlightIds.insert(_records[i].id);
    }
    body += "]}";
    _inFlight = _sender(body);
    // An empty poll means the sender did not start; the ids are released and the batch waits as
    // after a refusal.
    if (!_inFlight) {
        _inFlightIds.clear();
        _retryWait = _options.retrySeconds;
    }
}

EngagementQueue& Engagement::Client() {
    // Made on first use and shared by the static methods below. It still has to be opened before
    // tracked events are kept.
    static EngagementQueue client("analytics");
    return client;
}

void Engagement::TrackEvent(const std::string& pEvent, const EngagementParams& pParams) {
    Client().Track(pEvent, pParams);
}

void Engagement::SetUserId(const std::string& pUserId) {
    Client().SetUserId(pUserId);
}

void Engagement::SetUserAttributes(const EngagementParams& pAttributes) {
    Client().SetUserAttributes(pAttributes);
}

}  // namespace Engine
