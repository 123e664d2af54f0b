#include "app/ui/WebViewHandler.h"

#include "app/frame/RDebug.h"
#include "app/ui/WebViewOverlay.h"
#include "engine/platform/WebView.h"
#include "engine/ui/Screen.h"

namespace Obrin::QELWorld {

bool WebViewHandler::OpenURL(const std::string& pUrl) {
    if (pUrl.empty()) {
        RDebug::LogWarning(EMPTY_URL_WARNING);
        return false;
    }
    auto* view = gameObject()->AddComponent<Engine::WebView>();
    if (!view->LoadURL(pUrl)) {
        Engine::Destroy(view);
        return false;
    }
    _activeWebView = view;
    view->SetFrame({0, 0, Engine::Screen::width(), Engine::Screen::height()});
    Engine::Weak<WebViewHandler> self(this);
    Engine::Weak<Engine::WebView> opened(view);
    view->SetCloseRequestHandler([self, opened] {
        // A view below the newest one may be closed first: only the newest is forgotten.
        if (self && self->_activeWebView.Get() == opened.Get()) self->_activeWebView.Reset();
        OnWebViewClosed.Invoke();
        return true;
    });
    view->Show();
    return true;
}

void InstallWebView(const std::string& pServiceAddress) {
    // The handler of the last run was destroyed with its world, which is no quitting app.
    WebViewHandler::applicationIsQuitting = false;
    Engine::WebView::SetServiceAddress(pServiceAddress);
    Engine::WebView::SetPresenter(std::make_unique<WebViewOverlay>());
}

void UninstallWebView() {
    Engine::WebView::SetPresenter(nullptr);
    Engine::WebView::SetServiceAddress("");
    WebViewHandler::OnWebViewClosed.RemoveAllListeners();
}

}  // namespace Obrin::QELWorld
