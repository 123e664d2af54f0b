// The web-view layer: which addresses it opens, that a shown page raises nothing until the user
// asks to close it (the handler decides), and what a headless page leaves for the trace.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/WebView.h"

using Engine::WebView;

namespace {

// The screen as the app's overlay sees it: which pages are up, and their close controls.
class ScreenPages : public Engine::IWebViewPresenter {
public:
    struct Page {
        int id;
        std::string address;
        std::function<void()> closeControl;
    };
    explicit ScreenPages(std::vector<Page>* pPages) : _pages(pPages) {}
    void Show(int pViewId, const std::string& pAddress, const Engine::WebViewFrame&,
              std::function<void()> pOnCloseRequest) override {
        _pages->push_back({pViewId, pAddress, std::move(pOnCloseRequest)});
    }
    void Hide(int pViewId) override {
        std::erase_if(*_pages, [&](const Page& pPage) { return pPage.id == pViewId; });
    }

private:
    std::vector<Page>* _pages;
};

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        WebView::SetPresenter(std::make_unique<ScreenPages>(&_pages));
        _logObserver = Engine::Log::AddObserver(
            [this](Engine::LogLevel, const std::string& pLine) { _log.push_back(pLine); });
    }
    void TearDown() override {
        Engine::World::Instance().Reset();
        WebView::SetPresenter(nullptr);
        WebView::SetServiceAddress("");
        Engine::UrlOpener::SetHeadless(false);
        Engine::UrlOpener::SetHeadlessRecorder(nullptr);
        Engine::Log::RemoveObserver(_logObserver);
    }

    WebView* NewView() { return Engine::GameObject::Create("Pages")->AddComponent<WebView>(); }
    // The close control of the page on top, as the user taps it.
    void TapClose() {
        ASSERT_FALSE(_pages.empty());
        auto control = _pages.back().closeControl;
        control();
    }

    std::vector<ScreenPages::Page> _pages;
    std::vector<std::string> _log;
    int _logObserver = 0;
};

TEST_F(WebViewTest, OpensHttpsAndTheServicesOwnOriginOnly) {
    WebView::SetServiceAddress("http://127.0.0.1:8080/v8/");
    const std::pair<const char*, bool> cases[] = {
        {"https://operator.example/help?x=1#top", true},
        {"HTTPS://Operator.Example/help", true},
        {"https://127.0.0.1:8443/rules/1", true},
        {"http://127.0.0.1:8080/rules/1", true},   // the service's own origin
        {"HTTP://127.0.0.1:08080/faq", true},      // the same origin written otherwise
        {"http://127.0.0.1:8081/rules/1", false},  // another port
        {"http://127.0.0.1/rules/1", false},       // port 80
        {"http://localhost:8080/rules/1", false},  // another host name
        {"http://127.0.0.1:8080@evil.example/", false},
        {"http://operator.example/help", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,hi", false},
        {"ftp://operator.example/", false},
        {"qelworld://100/promo", false},
        {"https://", false},
        {"https:///path", false},
        {"https://operator.example/a page", false},
        {"", false},
    };
    for (const auto& [address, allowed] : cases) EXPECT_EQ(WebView::IsAllowed(address), allowed) << address;

    WebView::SetServiceAddress("");
    EXPECT_FALSE(WebView::IsAllowed("http://127.0.0.1:8080/rules/1")) << "no service, no plain http";
}

TEST_F(WebViewTest, AShownPageRaisesNothingUntilTheUserAsksAndTheHandlerLetsItClose) {
    WebView* view = NewView();
    Engine::Weak<WebView> alive(view);
    int asked = 0;
    bool letClose = false;
    view->SetCloseRequestHandler([&] {
        ++asked;
        return letClose;
    });
    ASSERT_TRUE(view->LoadURL("https://operator.example/faq"));
    EXPECT_EQ(_pages.size(), 0u) << "loading alone shows nothing";
    ASSERT_TRUE(view->Show());
    ASSERT_EQ(_pages.size(), 1u);
    EXPECT_EQ(_pages[0].address, "https://operator.example/faq");
    EXPECT_EQ(WebView::OpenCount(), 1);
    Engine::World::Instance().EndOfFrame();
    EXPECT_EQ(asked, 0) << "open, nobody asked";

    TapClose();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(view->IsOpen()) << "the handler kept it";
    EXPECT_EQ(_pages.size(), 1u);

    letClose = true;
    TapClose();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(_pages.size(), 0u);
    EXPECT_EQ(WebView::OpenCount(), 0);
    Engine::World::Instance().EndOfFrame();
    EXPECT_FALSE(alive) << "a closed view goes with the frame";
}

TEST_F(WebViewTest, PagesStackAndEachClosesOnItsOwn) {
    WebView* first = NewView();
    WebView* second = NewView();
    ASSERT_TRUE(first->LoadURL("https://operator.example/privacy") && first->Show());
    ASSERT_TRUE(second->LoadURL("https://operator.example/terms") && second->Show());
    EXPECT_EQ(WebView::OpenCount(), 2);
    EXPECT_FALSE(second->Show()) << "already open";

    TapClose();
    ASSERT_EQ(_pages.size(), 1u);
    EXPECT_EQ(_pages[0].address, "https://operator.example/privacy");
    EXPECT_TRUE(first->IsOpen());

    // A view destroyed with its object leaves the screen without asking.
    Engine::Destroy(first->gameObject());
    Engine::World::Instance().EndOfFrame();
    EXPECT_TRUE(_pages.empty());
    EXPECT_EQ(WebView::OpenCount(), 0);
}

TEST_F(WebViewTest, HeadlessThePageGoesToTheRecorderWithoutQueryAndARefusalIsLoggedWithoutIt) {
    std::vector<std::string> recorded;
    Engine::UrlOpener::SetHeadless(true);
    Engine::UrlOpener::SetHeadlessRecorder(
        [&](const std::string& pAddress) { recorded.push_back(pAddress); });

    WebView* page = NewView();
    ASSERT_TRUE(page->LoadURL("https://privacy.example/pub/sol?pid=oio64&aid=secret-access#prefs"));
    ASSERT_TRUE(page->Show());
    EXPECT_EQ(recorded, std::vector<std::string>{"https://privacy.example/pub/sol"});
    EXPECT_EQ(_pages.size(), 1u) << "headless the page is up too, so that a script can close it";

    WebView* refused = NewView();
    _log.clear();
    EXPECT_FALSE(refused->LoadURL("http://operator.example/help?gmt=secret-token"));
    EXPECT_FALSE(refused->Show()) << "nothing loaded";
    EXPECT_EQ(recorded.size(), 1u);
    ASSERT_EQ(_log.size(), 1u);
    EXPECT_NE(_log[0].find("http://operator.example/help"), std::string::npos) << _log[0];
    EXPECT_EQ(_log[0].find("secret"), std::string::npos) << _log[0];
}

}  // namespace
