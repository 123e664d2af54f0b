// The debug menu in the booted app against the real service: in a development build the side
// menu offers it, its token options credit and debit 100 tokens at the service and say the new
// balance in the message dialog, a test ad option shows the test network's ad, and "Force Crash"
// kills the app with SIGSEGV and leaves a crash report; in any other build the side menu has no
// debug entry.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/api/AuthDataManager.h"
#include "app/debug/DebugMenu.h"
#include "app/hud/HamburgerMenuController.h"
#include "app/hud/PersistentHUD.h"
#include "app/launch/ScriptRunner.h"
#include "app/views/ViewManager.h"
#include "app/world/ViewWorldMap.h"
#include "engine/platform/CrashReporter.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/flows/support/AppFlow.h"
#include "tests/support/AppProcess.h"
#include "tests/support/Pointer.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

class DebugMenuFlowTest : public AppFlow {
protected:
    // The token options credit and debit the member's own bank: a service of test runs.
    std::vector<std::string> ServiceSettings() const override { return {"bank.clientCredit=true"}; }
    std::vector<std::string> LaunchSettings() const override {
        return {"scaffold.viewAfterSplash=WorldMap", "app.developmentBuild=true", "ads.loadSeconds=0.5",
                "ads.showSeconds=2"};
    }

    // A new member, signed in and on the map with the header in.
    void LaunchAsMember() {
        _member = _service->SignUp(QelApiTest::UniqueEmail("debugmenu"));
        ASSERT_FALSE(_member.Ticket.empty());
        std::string out;
        ASSERT_EQ(
            Account({"login", "--email", _member.Email, "--password", _member.Password, "--remember"}, &out),
            0)
            << out;
        ASSERT_NO_FATAL_FAILURE(LaunchToMap());
        ASSERT_TRUE(RunUntil([] { return AuthDataManager::Existing()->GetMemberDetails() != nullptr; }, 10));
    }
    void LaunchToMap() {
        Launch([] { Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1); });
        ASSERT_TRUE(RunUntil([] {
            PersistentHUD* hud = PersistentHUD::Existing();
            return ViewManager::CurrentViewName() == ViewName::WorldMap &&
                   !ViewManager::CurrentlyTransitioning() && hud && hud->IsShown() && !hud->IsMoving();
        }));
        _menu =
            PersistentHUD::Existing()->gameObject()->GetComponentInChildren<HamburgerMenuController>(true);
        ASSERT_NE(_menu, nullptr);
    }
    // Taps like a finger: the next frames route the press and the release.
    void Tap(Engine::GameObject* pNode) {
        ASSERT_NE(pNode, nullptr);
        QelTest::TapObject(pNode);
        _app->StepFrame();
        _app->StepFrame();
    }
    void OpenMenu() {
        ASSERT_NO_FATAL_FAILURE(Tap(PersistentHUD::Existing()->gameObject()->Find("Header/ButtonMenu")));
        ASSERT_TRUE(RunUntil([this] { return _menu->IsShown() && !_menu->IsMoving(); }, 2));
    }
    static Engine::GameObject* Panel() { return ScriptRunner::FindNode("//DebugMenu"); }
    void TapOption(const std::string& pLabel) {
        ASSERT_NE(Panel(), nullptr);
        ASSERT_NO_FATAL_FAILURE(Tap(Panel()->Find("Panel/Options/" + DebugMenu::OptionName(pLabel))));
    }
    // The balance the service holds for the member.
    int ServiceBalance() const {
        Json body = {{"Emh", _member.Emh}, {"Gmt", _member.Gmt}, {"OnlineAccountToken", _member.Gmt}};
        std::string reply;
        if (_service->Post("tokenbank/balance", body.dump(), &reply) != 200) return -1;
        return Json::parse(reply).value("balance", -1);
    }
    // Waits for the message dialog, reads its text and closes it with its button.
    std::string TakeDialog() {
        if (!RunUntil(
                [] { return ScriptRunner::FindNode("//PopupModal/Panel/Buttons/ButtonPositive") != nullptr; },
                10))
            return "<no dialog>";
        RunUntil([] { return false; }, 1);  // its animation in
        auto* details =
            ScriptRunner::FindNode("//PopupModal/Panel/LabelDetails")->GetComponent<Engine::Text>();
        auto* title =
            ScriptRunner::FindNode("//PopupModal/Panel/LabelQuestion")->GetComponent<Engine::Text>();
        const std::string text = title->text() + " | " + details->text();
        Tap(ScriptRunner::FindNode("//PopupModal/Panel/Buttons/ButtonPositive"));
        RunUntil([] { return ScriptRunner::FindNode("//PopupModal") == nullptr; }, 5);
        return text;
    }
    std::vector<std::string> AdLines() const {
        std::vector<std::string> lines;
        for (const Json& line : Trace())
            if (line.value("kind", "") == "ad")
                lines.push_back(line.value("event", "") + " " + line.value("unit", ""));
        return lines;
    }

    QelApiTest::Member _member;
    HamburgerMenuController* _menu = nullptr;
};

TEST_F(DebugMenuFlowTest, CreditsAndDebitsAHundredTokensAtTheServiceAndShowsATestAd) {
    ASSERT_NO_FATAL_FAILURE(LaunchAsMember());
    const int before = ServiceBalance();
    ASSERT_GE(before, 0);
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    Engine::GameObject* entry = _menu->gameObject()->Find("Menu/DebugGroup/Debug");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->activeInHierarchy()) << "a development build offers the debug menu";
    ASSERT_NO_FATAL_FAILURE(Tap(entry));
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->parent(), _menu->gameObject()->parent()) << "built beside the side menu";

    ASSERT_NO_FATAL_FAILURE(TapOption("Add Tokens"));
    EXPECT_EQ(TakeDialog(), "Error! | Request Success, Token Balance: " + std::to_string(before + 100));
    EXPECT_EQ(ServiceBalance(), before + 100);
    ASSERT_NO_FATAL_FAILURE(TapOption("Remove Tokens"));
    EXPECT_EQ(TakeDialog(), "Error! | Request Success, Token Balance: " + std::to_string(before));
    EXPECT_EQ(ServiceBalance(), before);

    const DebugMenu::TestNetwork network = DebugMenu::TestNetworks().front();
    ASSERT_NO_FATAL_FAILURE(TapOption(network.name + " Test Ad"));
    ASSERT_TRUE(RunUntil([] { return ScriptRunner::FindNode("//TestAd/Body") != nullptr; }, 5))
        << "the test ad is shown once it loaded";
    ASSERT_TRUE(RunUntil([] { return ScriptRunner::FindNode("//TestAd") == nullptr; }, 10));
    ASSERT_TRUE(RunUntil([this] { return Find("ad", "event", "dismissed") >= 0; }, 2));
    EXPECT_EQ(AdLines(), (std::vector<std::string>{"request " + network.adUnit, "loaded " + network.adUnit,
                                                   "show " + network.adUnit, "dismissed " + network.adUnit}));

    ASSERT_NO_FATAL_FAILURE(Tap(Panel()->Find("Panel/Close")));
    EXPECT_TRUE(RunUntil([] { return Panel() == nullptr; }, 1));
}

// The app as its own process: "Force Crash" kills it with SIGSEGV, and the crash reporter leaves
// its report in the state folder.
TEST_F(DebugMenuFlowTest, ForceCrashEndsTheAppWithACrashReport) {
    const std::string dir = QelTest::MakeTempFolder("qel_debugmenu_crash");
    const std::string script = dir + "/crash.txt";
    std::ofstream(script) << "wait-view WorldMap 30\n"
                             "wait 1\n"
                             "key Enter\n"
                             "wait 2\n"
                             "click //PersistentHUD/Header/ButtonMenu\n"
                             "wait 0.5\n"
                             "click //HamburgerMenu/Menu/DebugGroup/Debug\n"
                             "wait 0.5\n"
                             "click //DebugMenu/Panel/Options/ForceCrash\n"
                             "wait 5\n";
    std::vector<std::string> args = {"--seconds", "60", "--state", dir + "/state", "--script", script};
    for (const std::string& setting : LaunchSettings()) args.insert(args.end(), {"--set", setting});
    for (const std::string& setting : ServiceSets()) args.insert(args.end(), {"--set", setting});
    const QelTest::AppRun run = QelTest::RunApp(args);
    EXPECT_EQ(run.exitCode, 128 + SIGSEGV) << run.output;
    std::string last;
    for (const QelTest::TraceLine& line : run.trace) last = line.raw;
    EXPECT_NE(last.find("ForceCrash"), std::string::npos)
        << "the trace was flushed up to the crash: " << last;
    EXPECT_TRUE(std::filesystem::exists(dir + "/state/" + Engine::CrashReporter::REPORT_FILE));
    std::filesystem::remove_all(dir);
}

// The shipped settings: not a development build.
class DebugMenuShippedFlowTest : public DebugMenuFlowTest {
protected:
    std::vector<std::string> LaunchSettings() const override { return {"scaffold.viewAfterSplash=WorldMap"}; }
};

TEST_F(DebugMenuShippedFlowTest, TheSideMenuHasNoDebugEntry) {
    ASSERT_NO_FATAL_FAILURE(LaunchToMap());
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    Engine::GameObject* entry = _menu->gameObject()->Find("Menu/DebugGroup");
    ASSERT_NE(entry, nullptr) << "the layout holds it";
    EXPECT_FALSE(entry->activeInHierarchy());
    EXPECT_EQ(_menu->gameObject()
                  ->Find("Menu/DebugGroup/Debug")
                  ->GetComponent<Engine::Button>()
                  ->onClick()
                  .ListenerCount(),
              0u)
        << "and nothing answers it";
}

}  // namespace
