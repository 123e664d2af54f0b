#pragma once
// The attribution client's launch links: the app was opened from a tracked link (the command
// line's --link, a script's link step, the desktop's qelworld:// handler). A link waits until the
// app has installed its app-open handler and is handed to it on the main loop, by Update, in
// arrival order. The recorder (the trace) hears each delivered link without its query: the query
// carries the member's identifiers.
#include <functional>
#include <string>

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
};

}  // namespace Engine
