/*
 * Checks a page's address by its origin, keeps it, and puts the page on the screen through the
 * presenter or hands it to UrlOpener. LoadURL has to accept an address before Show does anything,
 * and the closing paths meet in TakeAway, which keeps the open count and the presenter in step.
 * The presenter, the service's origin, the id counter and the open count are shared by all views.
 */
#include "engine/platform/WebView.h"

#include <cctype>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"

namespace Engine {
namespace {

std::unique_ptr<IWebViewPresenter> gWebViewPresenter;
std::string gWebViewServiceOrigin;
// Starts at 1 because an _id of 0 marks a view that was never shown.
int gWebViewNextId = 1;
int gWebViewOpen = 0;

std::string WebViewLower(std::string pText) {
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold.
    for (char& c : pText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return pText;
}

}  // namespace

std::string WebView::OriginOf(const std::string& pAddress) {
    if (!UrlOpener::IsAcceptable(pAddress)) return "";
    size_t schemeEnd = pAddress.find("://");
    std::string scheme = WebViewLower(pAddress.substr(0, schemeEnd));
    size_t hostStart = schemeEnd + 3;
    // With no path, query or fragment the search gives npos; the length is then still huge and
    // substr cuts it at the end of the text.
    std::string authority = pAddress.substr(hostStart, pAddress.find_first_of("/?#", hostStart) - hostStart);
    // Whatever stands before an '@' is user information, not the host.
    if (size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    std::string host = authority;
    std::string port = scheme == "https" ? "443" : "80";
    // A port follows the last ':' unless that ':' sits inside a bracketed IPv6 address.
    if (size_t colon = authority.rfind(':');
        colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        host = authority.substr(0, colon);
        std::string written = authority.substr(colon + 1);
        if (written.empty() || written.find_first_not_of("0123456789") != std::string::npos) return "";
        // Leading zeros go so that equal ports compare equal as text: "0443" becomes "443", and
        // "000" becomes "0".
        size_t digits = written.find_first_not_of('0');
        port = digits == std::string::npos ? "0" : written.substr(digits);
    }
    if (host.empty()) return "";
    return scheme + "://" + WebViewLower(host) + ":" + port;
}

bool WebView::IsAllowed(const std::string& pAddress) {
    std::string origin = OriginOf(pAddress);
    if (origin.empty()) return false;
    // The service may use plain http, but then scheme, host and port must all match; another port
    // on the same host is refused.
    return origin.rfind("https://", 0) == 0 ||
           (!gWebViewServiceOrigin.empty() && origin == gWebViewServiceOrigin);
}

void WebView::SetServiceAddress(const std::string& pAddress) {
    // An address that OriginOf rejects leaves the origin empty, and then only https pages are
    // allowed.
    gWebViewServiceOrigin = OriginOf(pAddress);
}

void WebView::SetPresenter(std::unique_ptr<IWebViewPresenter> pPresenter) {
    gWebViewPresenter = std::move(pPresenter);
}

IWebViewPresenter* WebView::Presenter() {
    return gWebViewPresenter.get();
}

int WebView::OpenCount() {
    return gWebViewOpen;
}

bool WebView::LoadURL(const std::string& pAddress) {
    if (!IsAllowed(pAddress)) {
        Log::Warning("WebView: refused to open '" + UrlOpener::WithoutQuery(pAddress) +
                     "': only https addresses and the local service's are opened");
        return false;
    }
    _address = pAddress;
    return true;
}

bool WebView::Show() {
    if (_address.empty() || _open) return false;
    if (_id == 0) _id = gWebViewNextId++;
    // Set before the presenter is called, so a close request that arrives during its Show already
    // finds an open view.
    _open = true;
    ++gWebViewOpen;
    // Headless, UrlOpener only records the address (without its query); on the desktop it is
    // the way out to the system browser when no presenter shows the page.
    if (UrlOpener::IsHeadless() || !gWebViewPresenter) UrlOpener::Open(_address);
    if (gWebViewPresenter) {
        // The presenter may hold the callback longer than the view lives, so it captures a weak
        // reference and does nothing once the view is gone.
        Weak<WebView> self(this);
        gWebViewPresenter->Show(_id, _address, _frame, [self] {
            if (WebView* view = self.Get()) view->RequestClose();
        });
    }
    return true;
}

void WebView::RequestClose() {
    if (!_open) return;
    if (_onCloseRequest && !_onCloseRequest()) return;
    Close();
}

void WebView::Close() {
    // Hides the page at once instead of waiting for the destruction; OnDestroy calls TakeAway
    // again and finds nothing left to do.
    TakeAway();
    Destroy(this);
}

void WebView::TakeAway() {
    // Makes repeated calls harmless: the count drops and Hide runs once for each Show.
    if (!_open) return;
    _open = false;
    --gWebViewOpen;
    if (gWebViewPresenter) gWebViewPresenter->Hide(_id);
}

void WebView::OnDestroy() {
    TakeAway();
}

}  // namespace Engine
