#pragma once
// The ad-mediation client: interstitials and rewarded videos by ad unit, behind an interface that
// a real mediation SDK could fill. Its events are raised on the main loop only (a client that
// hears from another thread queues them for AdMediation::Update, which the frame loop calls).
// Without an installed client every request fails at the next update with "no ad network".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UiEvent.h"

namespace Engine {

// Raised by the installed client; the ad unit first, then the error text for failures.
struct AdEvents {
    UiEvent<const std::string&> InterstitialLoaded;
    UiEvent<const std::string&> InterstitialClicked;
    UiEvent<const std::string&> InterstitialDismissed;
    UiEvent<const std::string&, const std::string&> InterstitialFailed;
    UiEvent<const std::string&> RewardedVideoLoaded;
    UiEvent<const std::string&> RewardedVideoClicked;
    UiEvent<const std::string&> RewardedVideoClosed;
    UiEvent<const std::string&, const std::string&> RewardedVideoFailed;
};

enum class AdFormat { Interstitial, RewardedVideo };
// "interstitial" or "rewarded".
const char* AdFormatName(AdFormat pFormat);

// One line of what happened with ads: a request or show the app made, or an event a client raised.
struct AdRecord {
    std::string event;  // "request", "show", "loaded", "clicked", "dismissed", "failed"
    std::string unit;
    AdFormat format = AdFormat::Interstitial;
    std::string error;  // failures only
};

class IAdMediationClient {
public:
    virtual ~IAdMediationClient() = default;
    // Prepares the interstitial plug-ins of these ad units (before a request for one of them).
    virtual void LoadInterstitialPlugins(const std::vector<std::string>& pAdUnits) = 0;
    // Asks for an interstitial: InterstitialLoaded or InterstitialFailed follows.
    virtual void RequestInterstitial(const std::string& pAdUnit, const std::string& pKeywords,
                                     const std::string& pUserDataKeywords) = 0;
    // Shows a loaded interstitial: InterstitialClicked (any number), then InterstitialDismissed;
    // InterstitialFailed when nothing of that unit is loaded.
    virtual void ShowInterstitial(const std::string& pAdUnit) = 0;
    // Asks for a rewarded video: RewardedVideoLoaded or RewardedVideoFailed follows.
    virtual void RequestRewardedVideo(const std::string& pAdUnit) = 0;
    // Shows a loaded rewarded video: RewardedVideoClicked, then RewardedVideoClosed.
    virtual void ShowRewardedVideo(const std::string& pAdUnit, const std::string& pCustomData) = 0;
    // Delivers what became due since the last call (the frame's unscaled time step).
    virtual void Update(double pDeltaSeconds) = 0;
    // Ends everything pending and on show without raising events (the run ends).
    virtual void Reset() = 0;
};

class AdMediation {
public:
    // The client every caller talks to; none until one is installed.
    static void Install(std::unique_ptr<IAdMediationClient> pClient);
    static IAdMediationClient* Client();
    static AdEvents& Events();

    // Forwarded to the installed client (or failed at the next Update without one).
    static void LoadInterstitialPlugins(const std::vector<std::string>& pAdUnits);
    static void RequestInterstitial(const std::string& pAdUnit, const std::string& pKeywords = "",
                                    const std::string& pUserDataKeywords = "");
    static void ShowInterstitial(const std::string& pAdUnit);
    static void RequestRewardedVideo(const std::string& pAdUnit);
    static void ShowRewardedVideo(const std::string& pAdUnit, const std::string& pCustomData = "");

    // Called once per frame by the frame loop.
    static void Update(double pDeltaSeconds);
    // Drops the client's pending work and every listener (the end of a run).
    static void Reset();

    // How a client raises its events (from Update): each is recorded, then heard by the
    // listeners. Dismissed is RewardedVideoClosed for a rewarded video.
    static void RaiseLoaded(AdFormat pFormat, const std::string& pAdUnit);
    static void RaiseClicked(AdFormat pFormat, const std::string& pAdUnit);
    static void RaiseDismissed(AdFormat pFormat, const std::string& pAdUnit);
    static void RaiseFailed(AdFormat pFormat, const std::string& pAdUnit, const std::string& pError);

    // Hears every request, show and raised event (the run's trace); kept across Reset.
    using Recorder = std::function<void(const AdRecord&)>;
    static void SetRecorder(Recorder pRecorder);
};

}  // namespace Engine
