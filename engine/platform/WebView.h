#pragma once
// The embedded web view: one page over the screen with a close control, behind a presenter that a
// real embedded web view could fill. On these machines the app installs an overlay that shows the
// page's address and hands the page to the system browser; headless, a shown page goes to the
// trace through UrlOpener's recorder ("open-url", without query or fragment). Without a presenter
// a desktop page goes straight to the system browser.
//
// Only https addresses, and the local service's own origin (its scheme, host and port), are
// opened; any other address is logged (without its query) and refused. Showing raises nothing:
// the view stays open until the user asks to close it (the presenter's close control, or
// RequestClose), and the close-request handler decides.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"

namespace Engine {

// Where a view sits on the screen, in screen pixels from the top-left corner.
struct WebViewFrame {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Puts open pages on the screen.
class IWebViewPresenter {
public:
    virtual ~IWebViewPresenter() = default;
    // Shows the page of view pViewId; pOnCloseRequest whenever the user asks to close it.
    virtual void Show(int pViewId, const std::string& pAddress, const WebViewFrame& pFrame,
                      std::function<void()> pOnCloseRequest) = 0;
    // Takes the page of the view away, without calling back.
    virtual void Hide(int pViewId) = 0;
};

class WebView : public Component {
public:
    // Asked on the user's close request: true lets the view close.
    using CloseRequestHandler = std::function<bool()>;

    void SetFrame(const WebViewFrame& pFrame) { _frame = pFrame; }
    const WebViewFrame& Frame() const { return _frame; }
    // Keeps the address for Show; false (and logged) for one that is not opened.
    bool LoadURL(const std::string& pAddress);
    // Puts the loaded page on the screen; false without one, or when it is already open.
    bool Show();
    void SetCloseRequestHandler(CloseRequestHandler pHandler) { _onCloseRequest = std::move(pHandler); }
    // The user asks to close the view: the handler decides (no handler: it closes).
    void RequestClose();
    // Closes without asking; the component goes at the end of the frame.
    void Close();

    bool IsOpen() const { return _open; }
    const std::string& Address() const { return _address; }
    int Id() const { return _id; }

    // The rules for an address: https with a host and no blanks, or the service's own origin.
    static bool IsAllowed(const std::string& pAddress);
    // "scheme://host:port" in lower case, with the scheme's default port written out; empty when
    // the text is no http(s) address.
    static std::string OriginOf(const std::string& pAddress);
    // The local service's address (its API base); only its origin counts.
    static void SetServiceAddress(const std::string& pAddress);
    // The app's presenter; none shows no page (see above).
    static void SetPresenter(std::unique_ptr<IWebViewPresenter> pPresenter);
    static IWebViewPresenter* Presenter();
    // Views on the screen now.
    static int OpenCount();

protected:
    void OnDestroy() override;

private:
    void TakeAway();

    WebViewFrame _frame;
    std::string _address;
    CloseRequestHandler _onCloseRequest;
    bool _open = false;
    int _id = 0;
};

}  // namespace Engine
