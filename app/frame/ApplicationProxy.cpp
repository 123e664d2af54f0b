/*
 * Fills the application model with the running platform and answers bundle questions from the map
 * loaded at construction. The queries cope with an absent map by returning no list or an empty
 * one. The file also holds the store behind the Constants page addresses, which is shared by the
 * whole process, and the platform names.
 */
#include "app/frame/ApplicationProxy.h"

#include "engine/platform/Device.h"

namespace Obrin::QELWorld {

ApplicationProxy::ApplicationProxy(std::string pName, std::shared_ptr<ApplicationModel> pData)
    : Proxy(std::move(pName), pData) {
    // Writes into the model, so pData must not be null. A call from a constructor runs this
    // class's version, even if a subclass overrides it.
    DetectPlatform();
    _bundleMap = BundleMap::RetrieveBundleMap(true);
}

ApplicationModel& ApplicationProxy::Model() const {
    // The cast is unchecked: the proxy's data must be an ApplicationModel. The reference stays
    // valid only while something still owns that model.
    return *std::static_pointer_cast<ApplicationModel>(GetData());
}

void ApplicationProxy::DetectPlatform() {
    using P = Engine::RuntimePlatform;
    switch (Engine::Device::Platform()) {
        case P::OSXPlayer: Model().platform = Constants::Platform::macOS; break;
        case P::WindowsPlayer: Model().platform = Constants::Platform::Win64; break;
        case P::IPhonePlayer: Model().platform = Constants::Platform::iOS; break;
        case P::Android: Model().platform = Constants::Platform::Android; break;
        case P::WebGL: Model().platform = Constants::Platform::WebGL; break;
        default: break;  // any other platform keeps what the model holds
    }
}

std::shared_ptr<Core::PlaybackParams> ApplicationProxy::GetPlaybackParams(const std::string& pBGMName) {
    // Changes the model's one shared object instead of making a new one, so a caller that kept the
    // result of an earlier call sees the new filename too.
    Model().playbackParams->filename = pBGMName;
    return Model().playbackParams;
}

std::optional<std::vector<BundleType>> ApplicationProxy::GetBundleListForView(ViewName pViewName) const {
    if (!_bundleMap) return std::nullopt;
    std::optional<std::vector<BundleType>> found;
    // Runs through to the end on purpose of the last-entry rule: with two entries for a view, the
    // second overwrites the first. A view listed with no bundles gives an empty list, not nullopt.
    for (const auto& pair : _bundleMap->bundleViewPairs)
        if (pair.viewName == pViewName) found = pair.bundles;
    return found;
}

std::vector<BundleType> ApplicationProxy::GetInitialBundlesToLoad() const {
    return _bundleMap ? _bundleMap->initialBundlesToLoad : std::vector<BundleType>{};
}

namespace {
struct InfoUrls {
    std::string privacy, terms, faq;
};
InfoUrls& Info() {
    // Created on first use, so the getters return references to empty strings, never dangling
    // ones, before SetInfoUrls has run.
    static InfoUrls urls;
    return urls;
}
}  // namespace

void Constants::SetInfoUrls(std::string pPrivacyUrl, std::string pTermsUrl, std::string pFaqUrl) {
    Info() = {std::move(pPrivacyUrl), std::move(pTermsUrl), std::move(pFaqUrl)};
}
const std::string& Constants::PRIVACY_URL() { return Info().privacy; }
const std::string& Constants::TERMS_URL() { return Info().terms; }
const std::string& Constants::FAQ_URL() { return Info().faq; }

const char* PlatformName(Constants::Platform pPlatform) {
    switch (pPlatform) {
        case Constants::Platform::Android: return "Android";
        case Constants::Platform::iOS: return "iOS";
        case Constants::Platform::macOS: return "macOS";
        case Constants::Platform::Win64: return "Win64";
        case Constants::Platform::WebGL: return "WebGL";
    }
    // Fallback for a value outside the enumerators.
    return "Android";
}

}  // namespace Obrin::QELWorld
