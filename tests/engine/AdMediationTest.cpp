// The ad-mediation facade and the local test ad network without a presenter: what each request
// and show leads to, and that every event arrives from an update only.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/platform/AdMediation.h"
#include "engine/platform/TestAdNetwork.h"

using Engine::AdFormat;
using Engine::AdMediation;
using Engine::Settings;

namespace {

class AdMediationTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& settings = Settings::Instance();
        settings.Reset();
        settings.Declare("ads.fill", Settings::Kind::Float, "");
        settings.Declare("ads.loadSeconds", Settings::Kind::Float, "");
        settings.Declare("ads.failUnits", Settings::Kind::Text, "");
        settings.Declare("ads.showSeconds", Settings::Kind::Float, "");
        AdMediation::Install(std::make_unique<Engine::TestAdNetwork>());
        Listen();
    }
    void TearDown() override {
        AdMediation::Reset();
        AdMediation::Install(nullptr);
        AdMediation::SetRecorder(nullptr);
        Settings::Instance().Reset();
    }

    void Set(const std::string& pAssignment) {
        std::string error;
        ASSERT_TRUE(Settings::Instance().ApplyAssignment(pAssignment, &error)) << error;
    }

    // Every event as "<event> <unit>[: <error>]".
    void Listen() {
        auto& e = AdMediation::Events();
        auto named = [this](std::string pName) {
            return [this, pName](const std::string& pUnit) { _heard.push_back(pName + " " + pUnit); };
        };
        auto failed = [this](std::string pName) {
            return [this, pName](const std::string& pUnit, const std::string& pError) {
                _heard.push_back(pName + " " + pUnit + ": " + pError);
            };
        };
        e.InterstitialLoaded.AddListener(named("InterstitialLoaded"));
        e.InterstitialClicked.AddListener(named("InterstitialClicked"));
        e.InterstitialDismissed.AddListener(named("InterstitialDismissed"));
        e.InterstitialFailed.AddListener(failed("InterstitialFailed"));
        e.RewardedVideoLoaded.AddListener(named("RewardedVideoLoaded"));
        e.RewardedVideoClicked.AddListener(named("RewardedVideoClicked"));
        e.RewardedVideoClosed.AddListener(named("RewardedVideoClosed"));
        e.RewardedVideoFailed.AddListener(failed("RewardedVideoFailed"));
    }

    // Updates in frame steps of 0.1 s for pSeconds.
    void Run(double pSeconds) {
        for (int i = 0; i < static_cast<int>(pSeconds * 10 + 0.5); ++i) AdMediation::Update(0.1);
    }

    std::vector<std::string> Heard() { return std::exchange(_heard, {}); }

    std::vector<std::string> _heard;
};

using Lines = std::vector<std::string>;

TEST_F(AdMediationTest, WithoutANetworkEveryRequestAndShowFailsAtTheNextUpdate) {
    AdMediation::Install(nullptr);
    AdMediation::LoadInterstitialPlugins({"unit-a"});
    AdMediation::RequestInterstitial("unit-a");
    AdMediation::ShowRewardedVideo("unit-b");
    EXPECT_TRUE(Heard().empty()) << "nothing is raised inside a call";
    AdMediation::Update(0.016);
    EXPECT_EQ(Heard(), (Lines{"InterstitialFailed unit-a: no ad network", "RewardedVideoFailed unit-b: no ad network"}));
    AdMediation::Update(0.016);
    EXPECT_TRUE(Heard().empty());
}

// An unfilled request is never answered (the caller's own wait decides); a failing unit says so.
TEST_F(AdMediationTest, ARequestIsFilledOrFailsAsTheSettingsSay) {
    struct Case {
        const char* fill;
        const char* failUnits;
        AdFormat format;
        const char* unit;
        const char* heard;
    } cases[] = {
        {"1", "", AdFormat::Interstitial, "u1", "InterstitialLoaded u1"},
        {"1", "", AdFormat::RewardedVideo, "u1", "RewardedVideoLoaded u1"},
        {"0", "", AdFormat::Interstitial, "u1", nullptr},
        {"0", "", AdFormat::RewardedVideo, "u1", nullptr},
        {"1", "u0, u2 ,u3", AdFormat::Interstitial, "u2", "InterstitialFailed u2: ad unit failed"},
        {"1", "u0,u2", AdFormat::RewardedVideo, "u2", "RewardedVideoFailed u2: ad unit failed"},
        {"1", "u0,u2", AdFormat::Interstitial, "u", "InterstitialLoaded u"},
    };
    for (const Case& c : cases) {
        Set(std::string("ads.fill=") + c.fill);
        Set(std::string("ads.failUnits=") + c.failUnits);
        if (c.format == AdFormat::Interstitial)
            AdMediation::RequestInterstitial(c.unit);
        else
            AdMediation::RequestRewardedVideo(c.unit);
        Run(1);
        EXPECT_EQ(Heard(), c.heard ? Lines{c.heard} : Lines{}) << c.fill << " / " << c.failUnits << " / " << c.unit;
    }
}

TEST_F(AdMediationTest, AHalfFillServesSomeRequestsAndNotOthers) {
    Engine::Random::Seed(7);
    Set("ads.fill=0.5");
    for (int i = 0; i < 40; ++i) AdMediation::RequestInterstitial("u");
    Run(1);
    const Lines heard = Heard();
    const long loaded = std::count(heard.begin(), heard.end(), "InterstitialLoaded u");
    EXPECT_EQ(loaded, static_cast<long>(heard.size())) << "the unfilled ones stay unanswered";
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 40);
}

TEST_F(AdMediationTest, TheAnswerComesAfterTheLoadDelay) {
    Set("ads.loadSeconds=0.5");
    AdMediation::RequestInterstitial("u");
    Run(0.4);
    EXPECT_TRUE(Heard().empty());
    Run(0.1);
    EXPECT_EQ(Heard(), Lines{"InterstitialLoaded u"});
}

TEST_F(AdMediationTest, OnlyALoadedAdShowsAndEachLoadShowsOnce) {
    Set("ads.showSeconds=2");
    AdMediation::ShowInterstitial("u");
    EXPECT_TRUE(Heard().empty());
    AdMediation::Update(0.016);
    EXPECT_EQ(Heard(), Lines{"InterstitialFailed u: ad unit not loaded"});

    // A rewarded video of the unit is not an interstitial of it.
    AdMediation::RequestRewardedVideo("u");
    Run(1);
    AdMediation::ShowInterstitial("u");
    AdMediation::ShowRewardedVideo("u");
    AdMediation::Update(0.016);
    EXPECT_EQ(Heard(), (Lines{"RewardedVideoLoaded u", "InterstitialFailed u: ad unit not loaded"}));
    auto* network = static_cast<Engine::TestAdNetwork*>(AdMediation::Client());
    EXPECT_TRUE(network->IsShowing());
    Run(1.9);
    EXPECT_TRUE(Heard().empty()) << "the countdown has not ended";
    Run(0.1);
    EXPECT_EQ(Heard(), Lines{"RewardedVideoClosed u"});
    EXPECT_FALSE(network->IsShowing());

    AdMediation::ShowRewardedVideo("u");
    AdMediation::Update(0.016);
    EXPECT_EQ(Heard(), Lines{"RewardedVideoFailed u: ad unit not loaded"}) << "the load was used up";
}

// The entry flow's way: show from the loaded event; the show's events still wait for updates.
TEST_F(AdMediationTest, AShowFromTheLoadedEventRunsItsCountdownAndIsTraced) {
    std::vector<std::string> records;
    AdMediation::SetRecorder([&](const Engine::AdRecord& pRecord) {
        records.push_back(pRecord.event + " " + Engine::AdFormatName(pRecord.format) + " " + pRecord.unit +
                          (pRecord.error.empty() ? "" : ": " + pRecord.error));
    });
    Set("ads.showSeconds=1");
    Set("ads.failUnits=bad");
    AdMediation::Events().InterstitialLoaded.AddListener([](const std::string& pUnit) {
        AdMediation::ShowInterstitial(pUnit);
        AdMediation::ShowInterstitial(pUnit);
    });
    AdMediation::RequestInterstitial("u");
    AdMediation::RequestInterstitial("bad");
    Run(1);
    EXPECT_EQ(Heard(), (Lines{"InterstitialLoaded u", "InterstitialFailed bad: ad unit failed"}));
    Run(1);
    EXPECT_EQ(Heard(), (Lines{"InterstitialFailed u: ad unit not loaded", "InterstitialDismissed u"}));
    EXPECT_EQ(records, (std::vector<std::string>{
                           "request interstitial u", "request interstitial bad", "loaded interstitial u",
                           "show interstitial u", "show interstitial u", "failed interstitial bad: ad unit failed",
                           "failed interstitial u: ad unit not loaded", "dismissed interstitial u"}));
}

TEST_F(AdMediationTest, ResetDropsWhatIsPendingOnShowAndEveryListener) {
    AdMediation::RequestInterstitial("u");
    AdMediation::RequestRewardedVideo("v");
    Run(1);
    EXPECT_EQ(Heard(), (Lines{"InterstitialLoaded u", "RewardedVideoLoaded v"}));
    AdMediation::ShowRewardedVideo("v");
    AdMediation::RequestInterstitial("w");
    AdMediation::Reset();
    Listen();
    Run(10);
    EXPECT_TRUE(Heard().empty()) << "neither the show's close nor the request's answer comes";
    EXPECT_FALSE(static_cast<Engine::TestAdNetwork*>(AdMediation::Client())->IsShowing());
    AdMediation::ShowInterstitial("u");
    AdMediation::Update(0.016);
    EXPECT_EQ(Heard(), Lines{"InterstitialFailed u: ad unit not loaded"}) << "the loads went with the reset";

    AdMediation::Reset();
    AdMediation::RequestInterstitial("u");
    Run(1);
    EXPECT_TRUE(Heard().empty()) << "the listeners went with the reset";
}

}  // namespace
