#include "engine/platform/TestAdNetwork.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/Settings.h"

namespace Engine {
namespace {

// A float below this counts as zero, so that a delay summed from frame steps ends on its frame.
constexpr double TEST_AD_EPSILON = 1e-6;

std::vector<std::string> TestAdSplitUnits(const std::string& pList) {
    std::vector<std::string> units;
    size_t start = 0;
    while (start <= pList.size()) {
        size_t comma = pList.find(',', start);
        if (comma == std::string::npos) comma = pList.size();
        std::string unit = pList.substr(start, comma - start);
        size_t first = unit.find_first_not_of(" \t");
        size_t last = unit.find_last_not_of(" \t");
        if (first != std::string::npos) units.push_back(unit.substr(first, last - first + 1));
        start = comma + 1;
    }
    return units;
}

// The setting's error for a request, or "" when it is filled. A draw is made only when the
// fill is a real chance, so that a run with every request filled keeps its random sequence.
std::string TestAdRequestError(const std::string& pAdUnit) {
    const Settings& settings = Settings::Instance();
    std::vector<std::string> failing = TestAdSplitUnits(settings.TextOr("ads.failUnits", ""));
    if (std::find(failing.begin(), failing.end(), pAdUnit) != failing.end()) return TestAdNetwork::UNIT_FAILED;
    double fill = settings.FloatOr("ads.fill", 1);
    if (fill >= 1) return "";
    if (fill <= 0 || Random::Value() >= fill) return TestAdNetwork::NO_FILL;
    return "";
}

}  // namespace

TestAdNetwork::TestAdNetwork(std::unique_ptr<ITestAdPresenter> pPresenter) : _presenter(std::move(pPresenter)) {}

TestAdNetwork::~TestAdNetwork() { Reset(); }

void TestAdNetwork::LoadInterstitialPlugins(const std::vector<std::string>&) {
    // The test network serves every unit without plug-ins.
}

void TestAdNetwork::RequestInterstitial(const std::string& pAdUnit, const std::string&, const std::string&) {
    Request(AdFormat::Interstitial, pAdUnit);
}

void TestAdNetwork::ShowInterstitial(const std::string& pAdUnit) { Show(AdFormat::Interstitial, pAdUnit); }

void TestAdNetwork::RequestRewardedVideo(const std::string& pAdUnit) { Request(AdFormat::RewardedVideo, pAdUnit); }

void TestAdNetwork::ShowRewardedVideo(const std::string& pAdUnit, const std::string&) {
    Show(AdFormat::RewardedVideo, pAdUnit);
}

void TestAdNetwork::Request(AdFormat pFormat, const std::string& pAdUnit) {
    double delay = std::max(0.0, Settings::Instance().FloatOr("ads.loadSeconds", 1));
    std::string error = TestAdRequestError(pAdUnit);
    // An unfilled request is never answered, as a waterfall without a bidder: the caller's own
    // wait decides (a failing unit, by contrast, says so).
    if (error == NO_FILL) return;
    _due.push_back({delay, error.empty() ? Outcome::Loaded : Outcome::Failed, pFormat, pAdUnit, error});
}

void TestAdNetwork::Show(AdFormat pFormat, const std::string& pAdUnit) {
    auto loaded = _loaded.find({pFormat, pAdUnit});
    const char* error = loaded == _loaded.end() ? NOT_LOADED : _shown ? ALREADY_SHOWING : nullptr;
    if (error) {
        _due.push_back({0, Outcome::Failed, pFormat, pAdUnit, error});
        return;
    }
    _loaded.erase(loaded);
    double seconds = std::max(0.0, Settings::Instance().FloatOr("ads.showSeconds", 5));
    int id = _nextShowId++;
    _shown = Shown{id, pFormat, pAdUnit, seconds};
    if (!_presenter) return;
    _presenter->Show(
        pAdUnit, pFormat, seconds,
        [this, id] {
            if (_shown && _shown->id == id) _due.push_back({0, Outcome::Clicked, _shown->format, _shown->unit, ""});
        },
        [this, id] { Dismiss(id); });
}

void TestAdNetwork::Dismiss(int pShowId) {
    if (!_shown || _shown->id != pShowId) return;
    _due.push_back({0, Outcome::Dismissed, _shown->format, _shown->unit, ""});
    _shown.reset();
}

void TestAdNetwork::Update(double pDeltaSeconds) {
    if (_shown && !_presenter) {
        _shown->seconds -= pDeltaSeconds;
        if (_shown->seconds <= TEST_AD_EPSILON) Dismiss(_shown->id);
    }
    std::vector<Due> ready;
    for (auto it = _due.begin(); it != _due.end();) {
        it->seconds -= pDeltaSeconds;
        if (it->seconds <= TEST_AD_EPSILON) {
            ready.push_back(std::move(*it));
            it = _due.erase(it);
        } else {
            ++it;
        }
    }
    // A listener may request or show again: that lands in _due for a later update. One that
    // resets the network drops the rest.
    const int resets = _resets;
    for (const Due& due : ready) {
        if (_resets != resets) break;
        switch (due.outcome) {
            case Outcome::Loaded:
                _loaded.insert({due.format, due.unit});
                AdMediation::RaiseLoaded(due.format, due.unit);
                break;
            case Outcome::Clicked:
                AdMediation::RaiseClicked(due.format, due.unit);
                break;
            case Outcome::Dismissed:
                AdMediation::RaiseDismissed(due.format, due.unit);
                break;
            case Outcome::Failed:
                AdMediation::RaiseFailed(due.format, due.unit, due.error);
                break;
        }
    }
}

void TestAdNetwork::Reset() {
    ++_resets;
    _due.clear();
    _loaded.clear();
    _shown.reset();
    if (_presenter) _presenter->Hide();
}

}  // namespace Engine
