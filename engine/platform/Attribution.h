#pragma once
// The attribution client's launch links: the app was opened from a tracked link (the command
// line's --link, a script's link step, the desktop's qelworld:// handler). A link waits until the
// app has installed its app-open handler and is handed to it on the main loop, by Update, in
// arrival order. The recorder (the trace) hears each delivered link without its query: the query
// carries the member's identifiers.
//
// Its rich events (a name and text parameters) are queued, sent and logged as the engagement
// client's are, in a queue of their own ("attribution").
#include <functional>
#include <string>

#include "engine/platform/Engagement.h"

namespace Engine {

class Attribution {
public:
    using AppOpenHandler = std::function<void(const std::string& pLaunchData)>;
    using Recorder = std::function<void(const std::string& pLinkWithoutQuery)>;

    // http://, https:// or qelworld:// (any case) followed by something, with no blanks or
    // control characters.
    static bool IsLaunchLink(const std::string& pLink);
    // The link up to its first '?' or '#'.
    static std::string WithoutQuery(const std::string& pLink);

    // Queues the link for the handler; false (logged without its query) for no launch link.
    static bool OpenedFromLink(const std::string& pLink);
    static void SetAppOpenHandler(AppOpenHandler pHandler);
    static void SetRecorder(Recorder pRecorder);
    // Called once per frame: hands the waiting links to the handler, when there is one.
    static void Update();
    static size_t Pending();
    // Forgets the waiting links and the handler (the end of a run); the recorder stays.
    static void Reset();

    // The client's start: the developer key, the app's store identifier and the object that
    // hears its callbacks; debug logging tells each event in the log.
    static void Start(const std::string& pDevKey, const std::string& pAppId, const std::string& pCallbackObject,
                      bool pDebugLog);
    static bool Started();
    static const std::string& AppId();
    static EngagementQueue& Events();
    static void TrackEvent(const std::string& pName, const EngagementParams& pParams = {});
};

}  // namespace Engine
