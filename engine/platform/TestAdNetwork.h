#pragma once
// The local test ad network: fills requests after a delay, by chance and ad unit as the ads.*
// settings say, and shows a test advertisement through the presenter the app installs. Without
// a presenter a shown ad counts as seen and is dismissed when its countdown ends.
//
//   ads.fill         0..1, the chance that a request is filled (1); an unfilled one is never answered
//   ads.loadSeconds  from a request to its loaded or failed event (1)
//   ads.failUnits    ad units, comma-separated, whose requests fail with "ad unit failed"
//   ads.showSeconds  the countdown of a shown ad (5)
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/AdMediation.h"

namespace Engine {

// Puts a test advertisement on the screen (the app's overlay).
class ITestAdPresenter {
public:
    virtual ~ITestAdPresenter() = default;
    // pOnClick for every tap on the ad's body, pOnDismiss once when it is closed.
    virtual void Show(const std::string& pAdUnit, AdFormat pFormat, double pSeconds, std::function<void()> pOnClick,
                      std::function<void()> pOnDismiss) = 0;
    // Takes the ad away without calling back (the network was reset).
    virtual void Hide() = 0;
};

class TestAdNetwork : public IAdMediationClient {
public:
    static constexpr const char* NO_FILL = "no fill";
    static constexpr const char* UNIT_FAILED = "ad unit failed";
    static constexpr const char* NOT_LOADED = "ad unit not loaded";
    static constexpr const char* ALREADY_SHOWING = "another ad is on show";

    explicit TestAdNetwork(std::unique_ptr<ITestAdPresenter> pPresenter = nullptr);
    ~TestAdNetwork() override;

    void LoadInterstitialPlugins(const std::vector<std::string>& pAdUnits) override;
    void RequestInterstitial(const std::string& pAdUnit, const std::string& pKeywords,
                             const std::string& pUserDataKeywords) override;
    void ShowInterstitial(const std::string& pAdUnit) override;
    void RequestRewardedVideo(const std::string& pAdUnit) override;
    void ShowRewardedVideo(const std::string& pAdUnit, const std::string& pCustomData) override;
    void Update(double pDeltaSeconds) override;
    void Reset() override;

    bool IsShowing() const { return _shown.has_value(); }

private:
    enum class Outcome { Loaded, Clicked, Dismissed, Failed };
    struct Due {
        double seconds;
        Outcome outcome;
        AdFormat format;
        std::string unit;
        std::string error;
    };
    struct Shown {
        int id;
        AdFormat format;
        std::string unit;
        double seconds;  // left of the countdown (no presenter)
    };
    using Slot = std::pair<AdFormat, std::string>;

    void Request(AdFormat pFormat, const std::string& pAdUnit);
    void Show(AdFormat pFormat, const std::string& pAdUnit);
    void Dismiss(int pShowId);

    std::unique_ptr<ITestAdPresenter> _presenter;
    std::vector<Due> _due;
    std::multiset<Slot> _loaded;
    std::optional<Shown> _shown;
    int _nextShowId = 1;
    int _resets = 0;
};

}  // namespace Engine
