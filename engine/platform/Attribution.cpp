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
    while (gAttributionHandler && !gAttributionLinks.empty()) {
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

void Attribution::Reset() {
    gAttributionLinks.clear();
    gAttributionHandler = nullptr;
}

}  // namespace Engine
