/*
 * Passes ad calls to the installed client and carries the client's answers back to the listeners,
 * noting both with the recorder. The static methods share one AdMediationState, reached through
 * AdState. A request or show is recorded first, then goes to the client, or without one into the
 * unserved list, which Update turns into failures. Those failures use the same Raise methods as a
 * client's events, so a listener can tell them apart only by the error text. There is no locking,
 * so calls belong on one thread.
 */
#include "engine/platform/AdMediation.h"

#include <utility>

namespace Engine {
namespace {

// A request made while no client is installed; it fails at the next update.
struct AdUnserved {
    AdFormat format;
    std::string unit;
};

struct AdMediationState {
    std::unique_ptr<IAdMediationClient> client;
    AdEvents events;
    // Kept when a client is installed: what was asked for before that still fails at the next
    // update.
    std::vector<AdUnserved> unserved;
    AdMediation::Recorder recorder;
};

// Built on first use, so it is ready even for calls made during static initialisation elsewhere.
AdMediationState& AdState() {
    static AdMediationState state;
    return state;
}

constexpr const char* AD_NO_NETWORK = "no ad network";

void AdWrite(const char* pEvent, AdFormat pFormat, const std::string& pUnit, const std::string& pError = "") {
    // The braces follow AdRecord's field order (event, unit, format, error), not this function's
    // parameter order.
    if (AdState().recorder) AdState().recorder({pEvent, pUnit, pFormat, pError});
}

void AdQueueUnserved(AdFormat pFormat, const std::string& pUnit) {
    AdState().unserved.push_back({pFormat, pUnit});
}

}  // namespace

const char* AdFormatName(AdFormat pFormat) {
    return pFormat == AdFormat::Interstitial ? "interstitial" : "rewarded";
}

void AdMediation::Install(std::unique_ptr<IAdMediationClient> pClient) {
    // The old client goes first, so that what it shows is gone before the new one starts.
    AdState().client.reset();
    AdState().client = std::move(pClient);
}

IAdMediationClient* AdMediation::Client() { return AdState().client.get(); }

AdEvents& AdMediation::Events() { return AdState().events; }

// Neither recorded nor queued: without a client the call has no effect and no failure event
// follows.
void AdMediation::LoadInterstitialPlugins(const std::vector<std::string>& pAdUnits) {
    if (auto* client = Client()) client->LoadInterstitialPlugins(pAdUnits);
}

void AdMediation::RequestInterstitial(const std::string& pAdUnit, const std::string& pKeywords,
                                      const std::string& pUserDataKeywords) {
    AdWrite("request", AdFormat::Interstitial, pAdUnit);
    if (auto* client = Client())
        client->RequestInterstitial(pAdUnit, pKeywords, pUserDataKeywords);
    else
        AdQueueUnserved(AdFormat::Interstitial, pAdUnit);
}

void AdMediation::ShowInterstitial(const std::string& pAdUnit) {
    AdWrite("show", AdFormat::Interstitial, pAdUnit);
    if (auto* client = Client())
        client->ShowInterstitial(pAdUnit);
    else
        AdQueueUnserved(AdFormat::Interstitial, pAdUnit);
}

void AdMediation::RequestRewardedVideo(const std::string& pAdUnit) {
    AdWrite("request", AdFormat::RewardedVideo, pAdUnit);
    if (auto* client = Client())
        client->RequestRewardedVideo(pAdUnit);
    else
        AdQueueUnserved(AdFormat::RewardedVideo, pAdUnit);
}

void AdMediation::ShowRewardedVideo(const std::string& pAdUnit, const std::string& pCustomData) {
    AdWrite("show", AdFormat::RewardedVideo, pAdUnit);
    if (auto* client = Client())
        client->ShowRewardedVideo(pAdUnit, pCustomData);
    else
        AdQueueUnserved(AdFormat::RewardedVideo, pAdUnit);
}

void AdMediation::Update(double pDeltaSeconds) {
    // Taken out first: a listener's new request waits for the next update.
    std::vector<AdUnserved> unserved = std::exchange(AdState().unserved, {});
    // A listener that asks again during this loop adds to the new, empty list instead of growing
    // the vector being walked.
    for (const AdUnserved& request : unserved) RaiseFailed(request.format, request.unit, AD_NO_NETWORK);
    // Looked up after the failures are raised, so a client that a listener installs there gets its
    // first step in this same call.
    if (auto* client = Client()) client->Update(pDeltaSeconds);
}

// The client stays installed and is reset while the listeners are still there; replacing the
// events then drops them.
void AdMediation::Reset() {
    if (auto* client = Client()) client->Reset();
    AdState().unserved.clear();
    AdState().events = AdEvents{};
}

// The record is written before the listeners run, so whatever they request in response comes after
// it in the trace.
void AdMediation::RaiseLoaded(AdFormat pFormat, const std::string& pAdUnit) {
    AdWrite("loaded", pFormat, pAdUnit);
    auto& events = Events();
    if (pFormat == AdFormat::Interstitial)
        events.InterstitialLoaded.Invoke(pAdUnit);
    else
        events.RewardedVideoLoaded.Invoke(pAdUnit);
}

void AdMediation::RaiseClicked(AdFormat pFormat, const std::string& pAdUnit) {
    AdWrite("clicked", pFormat, pAdUnit);
    auto& events = Events();
    if (pFormat == AdFormat::Interstitial)
        events.InterstitialClicked.Invoke(pAdUnit);
    else
        events.RewardedVideoClicked.Invoke(pAdUnit);
}

void AdMediation::RaiseDismissed(AdFormat pFormat, const std::string& pAdUnit) {
    AdWrite("dismissed", pFormat, pAdUnit);
    auto& events = Events();
    if (pFormat == AdFormat::Interstitial)
        events.InterstitialDismissed.Invoke(pAdUnit);
    else
        events.RewardedVideoClosed.Invoke(pAdUnit);
}

void AdMediation::RaiseFailed(AdFormat pFormat, const std::string& pAdUnit, const std::string& pError) {
    AdWrite("failed", pFormat, pAdUnit, pError);
    auto& events = Events();
    if (pFormat == AdFormat::Interstitial)
        events.InterstitialFailed.Invoke(pAdUnit, pError);
    else
        events.RewardedVideoFailed.Invoke(pAdUnit, pError);
}

void AdMediation::SetRecorder(Recorder pRecorder) { AdState().recorder = std::move(pRecorder); }

}  // namespace Engine
