// Pages in the booted app against the real service: WebViewHandler puts the overlay in front of
// the map, a script's tap on its close control raises OnWebViewClosed and the map asks for the
// token balance again; pages stack; an address of another scheme is refused and logged; no
// query reaches the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/launch/ScriptRunner.h"
#include "app/ui/WebViewHandler.h"
#include "app/views/ViewManager.h"
#include "app/world/ViewWorldMap.h"
#include "engine/platform/WebView.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTree.h"
#include "tests/flows/support/AppFlow.h"

using namespace Obrin::QELWorld;
using namespace QelFlowTest;

namespace {

// Drives the page overlay in the running app and checks it from three sides: the node tree, the
// app's trace and the request list of the service. LaunchMemberMap has to come first in a test,
// since it signs a member in, settles the map and adds the close listener behind _closedCount.
// Tests then open pages through WebViewHandler, step frames or play script taps, and compare the
// counts with those taken before.
class WebViewFlowTest : public AppFlow {
protected:
    // LaunchMemberMap does not navigate to the map; it waits for it, relying on this setting.
    std::vector<std::string> LaunchSettings() const override { return {"scaffold.viewAfterSplash=WorldMap"}; }

    // A signed-in member on the settled map, so that the map has a balance to refresh.
    void LaunchMemberMap() {
        QelApiTest::Member member = _service->SignUp(QelApiTest::UniqueEmail("pages"));
        std::string out;
        // The login comes before the launch so that the app starts with the member's session.
        ASSERT_EQ(
            Account({"login", "--email", member.Email, "--password", member.Password, "--remember"}, &out), 0)
            << out;
        // Marks the how-it-works card as seen, so that its popup does not open over the map.
        Launch([] { Engine::PlayerPrefs::SetInt(ViewWorldMap::HIW_SEEN, 1); });
        ASSERT_TRUE(RunUntil([] {
            return ViewManager::CurrentViewName() == ViewName::WorldMap &&
                   !ViewManager::CurrentlyTransitioning();
        }));
        // The opening request has to be answered before a test takes its baseline, or it would be
        // counted as a refresh.
        ASSERT_TRUE(RunUntil([&] { return Balances() >= 1; }, 10))
            << "the map asks for the balance on opening";
        // _closed keeps what AddListener returns; the number of closes is in _closedCount.
        _closed = WebViewHandler::OnWebViewClosed.AddListener([this] { ++_closedCount; });
    }

    // Compares the whole entry, status included, so a balance request with another answer is not
    // counted.
    int Balances() const {
        auto requests = Requests();
        return static_cast<int>(
            std::count(requests.begin(), requests.end(), "POST /v8/tokenbank/balance 200"));
    }
    std::vector<std::string> OpenedUrls() const {
        std::vector<std::string> urls;
        for (const Json& line : Trace())
            if (line.value("kind", "") == "open-url") urls.push_back(line.value("url", ""));
        return urls;
    }
    bool Logged(const std::string& pText) const {
        for (const Json& line : Trace())
            if (line.value("kind", "") == "log" && line.value("text", "").find(pText) != std::string::npos)
                return true;
        return false;
    }
    // Plays script steps to their end, as --script does.
    void Play(const std::string& pSteps) {
        // One Tick runs per poll. A failed step ends the wait too, so that its own error is
        // reported instead of a timeout.
        ScriptRunner script;
        std::string error;
        ASSERT_TRUE(script.Parse(pSteps, &error)) << error;
        ASSERT_TRUE(RunUntil(
            [&] {
                script.Tick();
                return script.Finished() || script.Failed();
            },
            10));
        ASSERT_FALSE(script.Failed()) << script.Error();
        // The last tap is routed with the next frame's input.
        Frames(2);
    }
    void Frames(int pCount) {
        for (int i = 0; i < pCount; ++i) _app->StepFrame();
    }

    int _closed = 0;
    int _closedCount = 0;
};

TEST_F(WebViewFlowTest, APageCoversTheMapUntilItsCloseControlThenTheMapRefreshesTheBalance) {
    LaunchMemberMap();
    // Later checks are relative to this count, whatever number of requests the opening made.
    int balances = Balances();
    const std::string rules = _service->Url() + "rules/1";

    // The two query values are markers: the end of the test searches the trace for them.
    ASSERT_TRUE(WebViewHandler::Instance()->OpenURL(rules + "?gmt=member-token&emh=member-hash#top"));
    Frames(2);
    Engine::GameObject* close = ScriptRunner::FindNode("//WebView/Close");
    ASSERT_NE(close, nullptr);
    // The root drawn last lies over the others.
    EXPECT_EQ(Engine::UiTree::RootsInDrawOrder().back(), ScriptRunner::FindNode("WebView"))
        << "in front of the map";
    Engine::GameObject* corner = Engine::EventSystem::Instance().Raycast({4, 900});
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->Path(), "WebView/Backdrop") << "the map behind the page takes no taps";
    auto* address = ScriptRunner::FindNode("//WebView/TopBar/Address")->GetComponent<Engine::Text>();
    EXPECT_EQ(address->text(), rules) << "the bar shows the address without its query";
    EXPECT_EQ(OpenedUrls(), std::vector<std::string>{rules});

    // Open, it raises nothing and the balance waits.
    RunUntil([] { return false; }, 2);
    // The predicate above is constantly false, so the wait lasts its full two seconds before these
    // counts are checked.
    EXPECT_EQ(_closedCount, 0);
    EXPECT_EQ(Balances(), balances);
    EXPECT_EQ(Engine::WebView::OpenCount(), 1);

    // The browser gets the whole address; the trace still only the address without its query.
    Play("click //WebView/OpenInBrowser\n");
    // The first entry comes from OpenURL, the second from the tap on the browser control.
    EXPECT_EQ(OpenedUrls(), (std::vector<std::string>{rules, rules}));
    EXPECT_NE(ScriptRunner::FindNode("//WebView"), nullptr) << "the page stays up";

    Play("click //WebView/Close\n");
    EXPECT_EQ(_closedCount, 1);
    EXPECT_EQ(ScriptRunner::FindNode("//WebView"), nullptr);
    EXPECT_EQ(WebViewHandler::Instance()->ActiveWebView(), nullptr);
    // The request is sent and answered over later frames, hence a wait and not a direct check.
    ASSERT_TRUE(RunUntil([&] { return Balances() == balances + 1; }, 5))
        << "no balance request after the page closed";

    // Dumping the whole line searches every field, not just the url.
    for (const Json& line : Trace()) {
        std::string text = line.dump();
        EXPECT_EQ(text.find("member-token"), std::string::npos) << text;
        EXPECT_EQ(text.find("member-hash"), std::string::npos) << text;
    }
}

TEST_F(WebViewFlowTest, PagesStackAndARefusedOrEmptyAddressOpensNothing) {
    LaunchMemberMap();
    int balances = Balances();
    const std::string faq = _service->Url() + "faq";
    const std::string terms = _service->Url() + "terms";
    ASSERT_TRUE(WebViewHandler::Instance()->OpenURL(faq));
    ASSERT_TRUE(WebViewHandler::Instance()->OpenURL(terms));
    Frames(2);
    EXPECT_EQ(Engine::WebView::OpenCount(), 2);
    // Gives an empty string when no page is up, so a missing page fails the comparison instead of
    // crashing.
    auto shownAddress = [] {
        Engine::GameObject* node = ScriptRunner::FindNode("//WebView/TopBar/Address");
        return node ? node->GetComponent<Engine::Text>()->text() : std::string();
    };
    EXPECT_EQ(shownAddress(), terms) << "the newest page is the one on top";
    Play("click //WebView/Close\n");
    EXPECT_EQ(shownAddress(), faq) << "the page below shows again";
    EXPECT_EQ(_closedCount, 1);
    Play("click //WebView/Close\n");
    EXPECT_EQ(_closedCount, 2);
    EXPECT_EQ(Engine::WebView::OpenCount(), 0);
    // Two pages closed, so the baseline grows by two.
    ASSERT_TRUE(RunUntil([&] { return Balances() == balances + 2; }, 5)) << "one refresh per closed page";

    // The query is there to show that the refusal's log line drops it: the logged text ends at
    // /help.
    EXPECT_FALSE(WebViewHandler::Instance()->OpenURL("http://operator.example/help?emh=member-hash"));
    EXPECT_FALSE(WebViewHandler::Instance()->OpenURL("javascript:alert(1)"));
    EXPECT_FALSE(WebViewHandler::Instance()->OpenURL(""));
    Frames(2);
    EXPECT_EQ(ScriptRunner::FindNode("//WebView"), nullptr);
    EXPECT_EQ(Engine::WebView::OpenCount(), 0);
    EXPECT_TRUE(Logged("refused to open 'http://operator.example/help'"));
    EXPECT_TRUE(Logged("refused to open 'javascript:alert(1)'"));
    EXPECT_TRUE(Logged(WebViewHandler::EMPTY_URL_WARNING));
    EXPECT_FALSE(Logged("member-hash"));
    // The two pages opened earlier are still the whole list, so the refused addresses left no
    // open-url line.
    EXPECT_EQ(OpenedUrls(), (std::vector<std::string>{faq, terms}));
    // Leaves a second for a stray close event or balance request to show up before the counts are
    // compared.
    RunUntil([] { return false; }, 1);
    EXPECT_EQ(_closedCount, 2) << "a refused page is never closed";
    EXPECT_EQ(Balances(), balances + 2);
}

}  // namespace
