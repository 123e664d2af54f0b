#pragma once
// Opens the app's pages (help, rules, facts, privacy, terms, ad preferences) in the embedded web
// view, one view per call: a second call while a page is open puts another view on top. Nothing
// is raised while a page is open; when the user closes one, OnWebViewClosed is raised (the world
// map refreshes the token balance then).
//
//   WebViewHandler::Instance()->OpenURL(address);
#include <memory>
#include <string>

#include "app/ui/Singleton.h"
#include "engine/core/Weak.h"
#include "engine/ui/UiEvent.h"

namespace Engine {
class WebView;
}

namespace Obrin::QELWorld {

class WebViewHandler : public Singleton<WebViewHandler> {
public:
    static constexpr const char* EMPTY_URL_WARNING = "WebViewHandler::openURL(string url) - url is empty!";

    // Raised when the user has closed a web view.
    static inline Engine::UiEvent<> OnWebViewClosed;

    // False when nothing opened: an empty address (warned) or one the web view refuses (logged).
    bool OpenURL(const std::string& pUrl);
    // The view opened last, while it is open.
    Engine::WebView* ActiveWebView() const { return _activeWebView.Get(); }

private:
    Engine::Weak<Engine::WebView> _activeWebView;
};

// A run's web view: the overlay as its presenter, the local service's address (whose origin is
// opened besides https), and a handler that may be made again.
void InstallWebView(const std::string& pServiceAddress);
// Takes the pages away and forgets the listeners of OnWebViewClosed.
void UninstallWebView();

}  // namespace Obrin::QELWorld
