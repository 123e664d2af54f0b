#pragma once
// The web view on these machines: a full-screen root in front of every view and popup with the
// page's address (without its query) in a top bar, a close control, and a button that hands the
// page to the system browser. The page itself is not drawn in the app: no embeddable web engine
// here draws into the app's own canvas, so the body says that the page opens in the browser.
// Pages opened on top of each other stack; only the newest is active, so that scripts and taps
// reach its controls, and closing it shows the one below again.
//
//   WebView              the root (its own canvas, in front of the app's roots)
//     Backdrop           the page's ground, takes every tap beside the controls
//     TopBar/Host        the page's host
//     TopBar/Address     the address without query or fragment
//     Close              the close control (the user's close request)
//     Body               the card: "Opens in your browser" and what that means
//     OpenInBrowser      hands the whole address to the system browser
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/WebView.h"

namespace Obrin::QELWorld {

class WebViewOverlay : public Engine::IWebViewPresenter {
public:
    static constexpr const char* ROOT_NAME = "WebView";
    // In front of the app's roots and the side menu, behind the test advertisement's.
    static constexpr int SORTING_ORDER = 9000;

    ~WebViewOverlay() override;

    void Show(int pViewId, const std::string& pAddress, const Engine::WebViewFrame& pFrame,
              std::function<void()> pOnCloseRequest) override;
    void Hide(int pViewId) override;

    // The open pages' roots, the newest last.
    size_t OpenCount() const { return _pages.size(); }

private:
    struct Page {
        int id;
        Engine::Weak<Engine::GameObject> root;
    };
    std::vector<Page> _pages;
};

}  // namespace Obrin::QELWorld
