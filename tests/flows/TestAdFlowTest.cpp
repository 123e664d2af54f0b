// The local test ad network in the booted app: an interstitial asked for through the ad-mediation
// facade shows the test ad in front of everything, a tap on its body is a click, and its close
// control ends it; one nobody touches closes itself headless. Every step is in the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/launch/ScriptRunner.h"
#include "engine/platform/AdMediation.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTree.h"
#include "tests/flows/support/AppFlow.h"
#include "tests/support/Pointer.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;
using Engine::AdMediation;

namespace {

class TestAdFlowTest : public AppFlow {
protected:
    std::vector<std::string> LaunchSettings() const override { return {"ads.showSeconds=2", "ads.loadSeconds=0.5"}; }

    void ListenToInterstitials() {
        auto& events = AdMediation::Events();
        events.InterstitialLoaded.AddListener([this](const std::string& pUnit) { _heard.push_back("loaded " + pUnit); });
        events.InterstitialClicked.AddListener([this](const std::string& pUnit) { _heard.push_back("clicked " + pUnit); });
        events.InterstitialDismissed.AddListener(
            [this](const std::string& pUnit) { _heard.push_back("dismissed " + pUnit); });
        events.InterstitialFailed.AddListener([this](const std::string& pUnit, const std::string& pError) {
            _heard.push_back("failed " + pUnit + ": " + pError);
        });
    }
    bool Heard(const std::string& pLine) const {
        return std::find(_heard.begin(), _heard.end(), pLine) != _heard.end();
    }
    // Asks for an interstitial of the unit and shows it once it has loaded.
    void ShowInterstitial(const std::string& pUnit) {
        AdMediation::RequestInterstitial(pUnit);
        ASSERT_TRUE(RunUntil([&] { return Heard("loaded " + pUnit); }, 5)) << "no load of " << pUnit << (_heard.empty() ? "" : ", last heard: " + _heard.back());
        AdMediation::ShowInterstitial(pUnit);
    }
    static bool CloseShown() {
        Engine::GameObject* close = ScriptRunner::FindNode("//TestAd/Close");
        return close && close->activeInHierarchy();
    }
    // The trace's ad lines as "event format unit".
    std::vector<std::string> AdLines() const {
        std::vector<std::string> lines;
        for (const Json& line : Trace())
            if (line.value("kind", "") == "ad")
                lines.push_back(line.value("event", "") + " " + line.value("format", "") + " " + line.value("unit", ""));
        return lines;
    }

    std::vector<std::string> _heard;
};

TEST_F(TestAdFlowTest, TheTestAdTakesEveryTapCountsItsBodyAsAClickAndClosesByItsControl) {
    Launch();
    ASSERT_TRUE(RunToHome());
    ListenToInterstitials();
    ShowInterstitial("qel-test-interstitial-a");
    _app->StepFrame();

    Engine::GameObject* body = ScriptRunner::FindNode("//TestAd/Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Engine::UiTree::RootsInDrawOrder().back(), ScriptRunner::FindNode("TestAd")) << "drawn last";
    EXPECT_TRUE(Engine::EventSystem::Instance().IsReachable(body));
    Engine::GameObject* corner = Engine::EventSystem::Instance().Raycast({4, 4});
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->Path(), "TestAd/Backdrop") << "the screen behind the ad takes no taps";
    EXPECT_FALSE(CloseShown()) << "no close control during the countdown";

    QelTest::TapObject(body);
    ASSERT_TRUE(RunUntil([&] { return Heard("clicked qel-test-interstitial-a"); }, 1));
    // A clicked ad outlasts its countdown and waits for its close control.
    ASSERT_TRUE(RunUntil([&] { return CloseShown(); }, 5));
    RunUntil([] { return false; }, 1);
    EXPECT_FALSE(Heard("dismissed qel-test-interstitial-a"));
    QelTest::TapObject(ScriptRunner::FindNode("//TestAd/Close"));
    ASSERT_TRUE(RunUntil([&] { return Heard("dismissed qel-test-interstitial-a"); }, 1));
    EXPECT_EQ(ScriptRunner::FindNode("//TestAd"), nullptr);

    // Untouched, headless: it closes itself when the countdown ends.
    ShowInterstitial("qel-test-interstitial-b");
    ASSERT_NE(ScriptRunner::FindNode("//TestAd"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Heard("dismissed qel-test-interstitial-b"); }, 5));
    EXPECT_FALSE(Heard("clicked qel-test-interstitial-b"));
    EXPECT_EQ(ScriptRunner::FindNode("//TestAd"), nullptr);

    EXPECT_EQ(AdLines(), (std::vector<std::string>{
                             "request interstitial qel-test-interstitial-a", "loaded interstitial qel-test-interstitial-a",
                             "show interstitial qel-test-interstitial-a", "clicked interstitial qel-test-interstitial-a",
                             "dismissed interstitial qel-test-interstitial-a", "request interstitial qel-test-interstitial-b",
                             "loaded interstitial qel-test-interstitial-b", "show interstitial qel-test-interstitial-b",
                             "dismissed interstitial qel-test-interstitial-b"}));
}

}  // namespace
