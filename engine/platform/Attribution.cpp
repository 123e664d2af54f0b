/*
 * Holds launch links until the app can take them, and passes rich events on to a queue.
 * OpenedFromLink checks a link and appends it to a global deque; Update takes links off the front,
 * tells the recorder and the log the shortened form and gives the handler the full one. Start
 * stores the identifier and flags that the getters and TrackEvent read. The globals have no lock,
 * so one thread should make the calls.
 */
#include "engine/platform/Attribution.h"

#include <cctype>
#include <deque>
#include <utility>

#include "engine/core/Log.h"

namespace Engine {
namespace {

std::deque<std::string> gAttributionLinks;
Attribution::AppOpenHandler gAttributionHandler;
Attribution::Recorder gAttributionRecorder;
std::string gAttributionAppId;
bool gAttributionStarted = false;
bool gAttributionDebugLog = false;

bool AttributionHasScheme(const std::string& pLink, const char* pScheme) {
    size_t i = 0;
    for (; pScheme[i]; ++i)
        if (i >= pLink.size() || std::tolower(static_cast<unsigned char>(pLink[i])) != pScheme[i])
            return false;
    return pLink.size() > i;
}

}  // namespace

bool Attribution::IsLaunchLink(const std::string& pLink) {
    if (!AttributionHasScheme(pLink, "https://") && !AttributionHasScheme(pLink, "http://") &&
        !AttributionHasScheme(pLink, "qelworld://"))
        return false;
    // Read as unsigned, so bytes of 0x80 and up, as in UTF-8 text, are not negative and pass.
    for (unsigned char c : pLink)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

std::string Attribution::WithoutQuery(const std::string& pLink) {
    return pLink.substr(0, pLink.find_first_of("?#"));
}

bool Attribution::OpenedFromLink(const std::string& pLink) {
    if (!IsLaunchLink(pLink)) {
        Log::Warning("Attribution: '" + WithoutQuery(pLink) +
                     "' is no launch link (https:// or qelworld://)");
        return false;
    }
    gAttributionLinks.push_back(pLink);
    return true;
}

void Attribution::SetAppOpenHandler(AppOpenHandler pHandler) {
    gAttributionHandler = std::move(pHandler);
}

void Attribution::SetRecorder(Recorder pRecorder) {
    gAttributionRecorder = std::move(pRecorder);
}

void Attribution::Update() {
    // Both conditions are tested again for each link, so a handler that calls Reset ends the
    // delivery, and a link it adds is delivered in this same call.
    while (gAttributionHandler && !gAttributionLinks.empty()) {
        // Taken off the queue before the handler runs, since the handler may change the queue.
        std::string link = std::move(gAttributionLinks.front());
        gAttributionLinks.pop_front();
        if (gAttributionRecorder) gAttributionRecorder(WithoutQuery(link));
        Log::Info("Attribution: the app was opened from " + WithoutQuery(link));
        // A copy: the handler may replace itself.
        AppOpenHandler handler = gAttributionHandler;
        handler(link);
    }
}

size_t Attribution::Pending() {
    return gAttributionLinks.size();
}

// The app identifier and the events already queued are left alone too.
void Attribution::Reset() {
    gAttributionLinks.clear();
    gAttributionHandler = nullptr;
    gAttributionStarted = false;
    gAttributionDebugLog = false;
}

void Attribution::Start(const std::string& pDevKey, const std::string& pAppId, const std::string& pCallbackObject,
                        bool pDebugLog) {
    gAttributionAppId = pAppId;
    gAttributionDebugLog = pDebugLog;
    gAttributionStarted = true;
    if (!pDebugLog) return;
    // The key names the operator's account, not a person; its length is enough to tell a wrong one.
    Log::Info("Attribution: started for " + pAppId + " (a key of " + std::to_string(pDevKey.size()) +
              " characters), callbacks to " + pCallbackObject);
}

bool Attribution::Started() {
    return gAttributionStarted;
}

const std::string& Attribution::AppId() {
    return gAttributionAppId;
}

EngagementQueue& Attribution::Events() {
    static EngagementQueue events("attribution");
    return events;
}

void Attribution::TrackEvent(const std::string& pName, const EngagementParams& pParams) {
    if (gAttributionDebugLog) Log::Info("Attribution: event " + pName);
    Events().Track(pName, pParams);
}

}  // namespace Engine
