#pragma once
// The engagement (analytics) client: named events with parameters, a user id and user attributes,
// behind the small surface a real SDK could fill. EngagementQueue is the delivery both this client
// and the attribution client's events use:
//  - every record is appended to one file of the client's own in the state folder, sealed with
//    libsodium's secretbox under the protected store's key (one nonce per record), and synced
//    in batches; the file never grows past its bound: the oldest records go first, followed by a
//    "Queue_Dropped" event with the count of what went;
//  - records go out in batches through the installed sender and leave the file only once the
//    sink has answered; a batch without an answer is sent again later with the same ids (the
//    sink keeps each id once);
//  - each record is also written to "<client>.jsonl" in the state folder and heard by the
//    recorder (the trace), with the user id and the masked attributes shown as "••••" and their
//    last four characters. Parameters named like a secret (password, ticket, token, EMH) are
//    never taken.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace Engine {

using EngagementParams = std::map<std::string, std::string>;

class EngagementQueue {
public:
    struct Options {
        std::string folder;   // the state folder: "<client>.queue" and "<client>.jsonl"
        std::string keyFile;  // the protected store's key (32 bytes); made when missing
        size_t maxBytes = 1 << 20;
        size_t batchSize = 50;
        int syncEvery = 16;         // appended records per fsync
        double retrySeconds = 2.0;  // after a batch without an answer
    };
    // What a sender hands back: nothing while the answer is out, then true once the sink has
    // taken the batch, false when it did not answer (or refused).
    using Poll = std::function<std::optional<bool>()>;
    using Sender = std::function<Poll(const std::string& pBody)>;
    // pEvent is the event's name ("UserAttributes" for attributes); values already masked.
    using Recorder =
        std::function<void(const std::string& pClient, const std::string& pEvent, const EngagementParams& pShown)>;

    static constexpr const char* DROPPED_EVENT = "Queue_Dropped";
    static constexpr const char* ATTRIBUTES_EVENT = "UserAttributes";

    explicit EngagementQueue(std::string pClient);
    ~EngagementQueue();
    EngagementQueue(const EngagementQueue&) = delete;
    EngagementQueue& operator=(const EngagementQueue&) = delete;

    // Takes up what an earlier run left in the queue file (records that no longer open are
    // dropped and counted). False with pError when the folder or the key cannot be used.
    bool Open(const Options& pOptions, std::string* pError);
    // Syncs and closes the files; pending records stay on disk for the next Open.
    void Close();
    bool IsOpen() const { return _fd >= 0; }

    void Track(const std::string& pEvent, const EngagementParams& pParams = {});
    void SetUserId(const std::string& pUserId) { _userId = pUserId; }
    const std::string& UserId() const { return _userId; }
    void SetUserAttributes(const EngagementParams& pAttributes);
    // Attributes whose values the log and the trace show masked (besides the user id).
    void SetMaskedKeys(std::set<std::string> pKeys) { _maskedKeys = std::move(pKeys); }

    void SetSender(Sender pSender) { _sender = std::move(pSender); }
    void SetRecorder(Recorder pRecorder) { _recorder = std::move(pRecorder); }
    // Once per frame: polls the batch that is out, or sends the next one when it is time.
    void Update(double pDeltaSeconds);
    // Syncs what was appended.
    void Flush();

    const std::string& Client() const { return _client; }
    size_t Pending() const { return _records.size(); }
    size_t QueueBytes() const { return _bytes; }
    uint64_t Dropped() const { return _dropped; }
    std::string QueueFile() const;
    std::string LogFile() const;

    // "••••" and the last four characters (only "••••" for four or fewer).
    static std::string Mask(const std::string& pValue);
    // A parameter that must never leave the app (password, ticket, token, EMH, …).
    static bool IsSecretName(const std::string& pName);

private:
    struct Record {
        std::string id;
        std::string plain;   // the JSON object sent to the sink
        std::string sealed;  // as it stands in the queue file
        uint64_t reports = 0;  // a drop record: the count it carries
    };
    // pReports: a drop record and the count it carries.
    void Add(const std::string& pType, const std::string& pEvent, const EngagementParams& pParams,
             uint64_t pReports = 0);
    bool Append(const Record& pRecord, const std::string& pSealed);
    bool Rewrite();
    std::string Seal(const std::string& pPlain) const;
    void WriteLog(const std::string& pEvent, const EngagementParams& pShown);
    EngagementParams Shown(const EngagementParams& pParams) const;
    void DropOldest(size_t pNeeded);

    std::string _client;
    Options _options;
    unsigned char _key[32] = {};
    int _fd = -1;
    int _logFd = -1;
    int _unsynced = 0;
    std::deque<Record> _records;
    size_t _bytes = 0;
    uint64_t _dropped = 0;
    std::string _userId;
    std::set<std::string> _maskedKeys;
    Sender _sender;
    Recorder _recorder;
    Poll _inFlight;
    std::set<std::string> _inFlightIds;
    double _retryWait = 0;
    bool _warnedNoAnswer = false;
};

// The app's engagement client.
class Engagement {
public:
    static EngagementQueue& Client();
    static void TrackEvent(const std::string& pEvent, const EngagementParams& pParams = {});
    static void SetUserId(const std::string& pUserId);
    static void SetUserAttributes(const EngagementParams& pAttributes);
};

}  // namespace Engine
