#include "engine/net/WebRequestSystem.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"

namespace Engine {

// The largest announced body that is reserved in advance; a larger one grows as it arrives.
constexpr curl_off_t WEB_REQUEST_RESERVE_LIMIT = 256ll * 1024 * 1024;

// The curl side of one running request. The request's private result fields are written
// only from here, inside Update.
struct WebRequestTransfer {
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string caFile;  // the bundle this request trusts, named in an untrusted-certificate failure
    double timeoutSeconds = 0;  // the time-out it was sent with (0: none)
    char errorBuffer[CURL_ERROR_SIZE] = {};

    static size_t OnBody(char* pData, size_t pSize, size_t pCount, void* pUser) {
        auto* transfer = static_cast<WebRequestTransfer*>(pUser);
        WebRequest& request = *transfer->request;
        if (request._aborted) return 0;
        size_t bytes = pSize * pCount;
        if (request._response.empty()) {
            // A body of announced length (a bundle, a picture) is held in one block of its size,
            // not in a vector doubling its way there with up to twice the bytes.
            curl_off_t announced = -1;
            curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            if (announced > 0 && announced <= WEB_REQUEST_RESERVE_LIMIT)
                request._response.reserve(static_cast<size_t>(announced));
        }
        request._response.insert(request._response.end(), pData, pData + bytes);
        return bytes;
    }

    static size_t OnHeader(char* pData, size_t pSize, size_t pCount, void* pUser) {
        auto* transfer = static_cast<WebRequestTransfer*>(pUser);
        WebRequest& request = *transfer->request;
        size_t bytes = pSize * pCount;
        std::string line(pData, bytes);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        // Every status line starts a new reply (redirects, "100 Continue"): keep the last one's.
        if (line.rfind("HTTP/", 0) == 0) {
            request._responseHeaders.clear();
            return bytes;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) return bytes;
        size_t valueStart = line.find_first_not_of(" \t", colon + 1);
        request._responseHeaders.emplace_back(line.substr(0, colon),
                                              valueStart == std::string::npos ? "" : line.substr(valueStart));
        return bytes;
    }

    static int OnProgress(void* pUser, curl_off_t pDownTotal, curl_off_t pDownNow, curl_off_t pUpTotal,
                          curl_off_t pUpNow) {
        auto* transfer = static_cast<WebRequestTransfer*>(pUser);
        WebRequest& request = *transfer->request;
        request._downloadTotal = static_cast<uint64_t>(std::max<curl_off_t>(0, pDownTotal));
        request._downloaded = static_cast<uint64_t>(std::max<curl_off_t>(0, pDownNow));
        request._uploadTotal = static_cast<uint64_t>(std::max<curl_off_t>(0, pUpTotal));
        request._uploaded = static_cast<uint64_t>(std::max<curl_off_t>(0, pUpNow));
        return request._aborted ? 1 : 0;
    }
};

namespace {

int64_t RequestClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool KnownMethod(const std::string& pMethod) {
    return pMethod == WebRequest::GET || pMethod == WebRequest::POST || pMethod == WebRequest::PUT ||
           pMethod == WebRequest::PATCH || pMethod == WebRequest::DELETE;
}

std::string SchemeOf(const std::string& pUrl) {
    size_t end = pUrl.find("://");
    if (end == std::string::npos) return "";
    std::string scheme = pUrl.substr(0, end);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

bool HasLineBreak(const std::string& pText) {
    return pText.find_first_of("\r\n") != std::string::npos;
}

// curl's messages may quote the address; the query part never leaves this system.
std::string Scrubbed(std::string pError, const std::string& pUrl) {
    size_t query = pUrl.find_first_of("?#");
    if (query == std::string::npos) return pError;
    std::string secret = pUrl.substr(query);
    for (size_t at = pError.find(secret); at != std::string::npos; at = pError.find(secret, at))
        pError.replace(at, secret.size(), "");
    return pError;
}

// The host of an address, without user part or port: "127.0.0.1", "::1", "qel.example".
std::string HostOf(const std::string& pUrl) {
    std::string url = WebRequest::UrlForLog(pUrl);
    size_t scheme = url.find("://");
    size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    size_t end = url.find('/', start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!authority.empty() && authority.front() == '[') return authority.substr(1, authority.find(']') - 1);
    return authority.substr(0, authority.find(':'));
}

std::string Seconds(double pSeconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", pSeconds);
    return text;
}

// Sorts a finished transfer's curl code into the kind a caller acts on and says it plainly.
// pAddress is the address last tried, already fit for logs.
std::pair<WebRequest::FailureKind, std::string> Describe(CURLcode pCode, const std::string& pReason,
                                                         const std::string& pAddress,
                                                         const std::string& pCaFile, double pTimeoutSeconds) {
    using Kind = WebRequest::FailureKind;
    std::string ca = pCaFile.empty() ? "none named" : pCaFile;
    switch (pCode) {
        case CURLE_PEER_FAILED_VERIFICATION:
            // curl reports a name mismatch under the same code as an unknown signer; only its
            // message tells them apart ("... subject name ... target host name ...").
            if (pReason.find("subject name") != std::string::npos ||
                pReason.find("target host name") != std::string::npos)
                return {Kind::WrongHost, "the certificate is for another host than " + HostOf(pAddress)};
            return {Kind::Untrusted, "the service's certificate is not trusted (CA file " + ca + ")"};
        case CURLE_SSL_CACERT_BADFILE:
            return {Kind::Untrusted,
                    "the service's certificate cannot be checked: CA file " + ca + " cannot be read"};
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return {Kind::NoAnswer, "no answer from " + pAddress + " (the name does not resolve)"};
        case CURLE_COULDNT_CONNECT:
            return {Kind::NoAnswer, "no answer from " + pAddress + " (connection refused)"};
        case CURLE_OPERATION_TIMEDOUT:
            return {Kind::NoAnswer,
                    "no answer from " + pAddress +
                        (pTimeoutSeconds > 0 ? " (no reply within " + Seconds(pTimeoutSeconds) + ")"
                                             : " (timed out)")};
        case CURLE_GOT_NOTHING:
            return {Kind::NoAnswer,
                    "no answer from " + pAddress + " (the connection closed without a reply)"};
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_USE_SSL_FAILED:
            return {Kind::Tls, "no secure connection to " + pAddress + ": " + pReason};
        default:
            return {Kind::Transfer, pReason};
    }
}

void GlobalInit() {
    static const bool DONE = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)DONE;
}

}  // namespace

WebRequestSystem::WebRequestSystem() {
    GlobalInit();
}

WebRequestSystem::~WebRequestSystem() {
    // At exit whatever the observer points to may already be gone.
    _observer = nullptr;
    Shutdown();
}

WebRequestSystem& WebRequestSystem::Default() {
    static WebRequestSystem system;
    return system;
}

std::string WebRequestSystem::SystemCaBundle() {
    static const std::string BUNDLE = [] {
        std::error_code error;
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        if (info && info->cainfo && std::filesystem::exists(info->cainfo, error))
            return std::string(info->cainfo);
        for (const char* candidate :
             {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/cert.pem",
              "/etc/ssl/ca-bundle.pem"})
            if (std::filesystem::exists(candidate, error)) return std::string(candidate);
        return std::string();
    }();
    return BUNDLE;
}

bool WebRequestSystem::EnsureMulti() {
    if (_multi) return true;
    _multi = curl_multi_init();
    _share = curl_share_init();
    if (_share) {
        curl_share_setopt(static_cast<CURLSH*>(_share), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(static_cast<CURLSH*>(_share), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    return _multi != nullptr;
}

void WebRequestSystem::Send(std::shared_ptr<WebRequest> pRequest) {
    if (!pRequest) return;
    WebRequest& request = *pRequest;
    if (request._sent) {
        Log::Warning("[WebRequest] a request was sent twice: " + WebRequest::UrlWithoutQuery(request._url));
        return;
    }
    request._sent = true;
    request._startMs = RequestClockMs();
    if (request._done) {  // aborted before it left
        request._endMs = request._startMs;
        return;
    }

    std::string refusal;
    std::string scheme = SchemeOf(request._url);
    if (!KnownMethod(request._method))
        refusal = "Unsupported method " + request._method;
    else if (scheme != "http" && scheme != "https" && scheme != "file")
        refusal = "Unsupported address scheme";
    for (const auto& header : request._headers)
        if (HasLineBreak(header.first) || HasLineBreak(header.second) || header.first.empty())
            refusal = "Invalid header";
    if (refusal.empty() && !EnsureMulti()) refusal = "Web requests are not available";
    if (!refusal.empty()) {
        request._done = true;
        request._error = refusal;
        request._failure = WebRequest::FailureKind::Invalid;
        request._failureText = refusal;
        request._endMs = RequestClockMs();
        if (_observer) _observer(request);
        return;
    }

    auto transfer = std::make_unique<WebRequestTransfer>();
    transfer->request = std::move(pRequest);
    CURL* easy = TakeEasy();
    transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request._url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A redirect never leads from the network onto the local disk.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
    transfer->timeoutSeconds = request._timeoutSeconds;
    if (_timeoutLimit > 0 && (transfer->timeoutSeconds <= 0 || transfer->timeoutSeconds > _timeoutLimit))
        transfer->timeoutSeconds = _timeoutLimit;
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(transfer->timeoutSeconds * 1000.0));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Naming the bundle and no CA folder keeps curl from re-reading the system store for every
    // new connection, which stalls a frame for tens of milliseconds.
    transfer->caFile = _caFile.empty() ? SystemCaBundle() : _caFile;
    if (!transfer->caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, transfer->caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    // The multi handle keeps the parsed bundle for every later connection that names the same
    // file (curl's CA cache), so the file is read once per run and not once per handshake.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 86400L);
    // Replies may come gzipped; curl undoes it, so the body arrives as sent. Only gzip is
    // offered: a service that would pick brotli for a short reply spends more on it than it saves.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
    if (_share) curl_easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(_share));
    if (!_reuse) curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequestTransfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequestTransfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &WebRequestTransfer::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());

    const std::string& method = request._method;
    bool sendsBody = !request._body.empty() || method == WebRequest::POST || method == WebRequest::PUT ||
                     method == WebRequest::PATCH;
    if (sendsBody) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request._body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request._body.c_str());
    }
    if (method != WebRequest::POST && (sendsBody || method != WebRequest::GET))
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());

    // No "Expect: 100-continue" round trip before a large body.
    transfer->headers = curl_slist_append(transfer->headers, "Expect:");
    for (const auto& [name, value] : request._headers) {
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

    curl_multi_add_handle(static_cast<CURLM*>(_multi), easy);
    // It goes out at the next Update, not here: a headless frame that waits for the network
    // (WaitForActivity) would otherwise wait for the reply before doing the frame's own work,
    // instead of letting the service answer while the frame runs.
    _transfers.push_back(std::move(transfer));
}

CURL* WebRequestSystem::TakeEasy() {
    if (_idleEasy.empty()) return curl_easy_init();
    CURL* easy = static_cast<CURL*>(_idleEasy.back());
    _idleEasy.pop_back();
    return easy;
}

void WebRequestSystem::ReturnEasy(void* pEasy) {
    // A handle kept for the next request keeps its buffers; reset forgets every option of the last.
    if (_idleEasy.size() < IDLE_EASY_LIMIT) {
        curl_easy_reset(static_cast<CURL*>(pEasy));
        _idleEasy.push_back(pEasy);
    } else {
        curl_easy_cleanup(static_cast<CURL*>(pEasy));
    }
}

void WebRequestSystem::WaitForActivity(int pMaxMs) {
    if (!_multi || _transfers.empty() || pMaxMs <= 0) return;
    int ready = 0;
    curl_multi_poll(static_cast<CURLM*>(_multi), nullptr, 0, pMaxMs, &ready);
}

void WebRequestSystem::Update() {
    if (!_multi) return;
    std::vector<WebRequestTransfer*> aborted;
    for (auto& transfer : _transfers)
        if (transfer->request->_aborted) aborted.push_back(transfer.get());
    for (WebRequestTransfer* transfer : aborted) {
        std::shared_ptr<WebRequest> request = transfer->request;
        Remove(*transfer);
        if (_observer) _observer(*request);
    }
    if (_transfers.empty()) return;

    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(_multi), &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(_multi), &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        WebRequestTransfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (transfer) Finish(*transfer, message->data.result);
    }
}

void WebRequestSystem::Finish(WebRequestTransfer& pTransfer, int pCurlCode) {
    std::shared_ptr<WebRequest> request = pTransfer.request;
    if (!request->_aborted) {
        long status = 0;
        curl_easy_getinfo(pTransfer.easy, CURLINFO_RESPONSE_CODE, &status);
        request->_status = status;
        if (pCurlCode != CURLE_OK) {
            // After a redirect the address that failed is the last one followed.
            char* effective = nullptr;
            curl_easy_getinfo(pTransfer.easy, CURLINFO_EFFECTIVE_URL, &effective);
            std::string last = effective ? effective : request->_url;
            std::string text = pTransfer.errorBuffer[0]
                                   ? pTransfer.errorBuffer
                                   : curl_easy_strerror(static_cast<CURLcode>(pCurlCode));
            request->_error = Scrubbed(Scrubbed(text, request->_url), last);
            if (request->_error.empty()) request->_error = "Request failed";
            auto [kind, plain] =
                Describe(static_cast<CURLcode>(pCurlCode), request->_error, WebRequest::UrlForLog(last),
                         pTransfer.caFile, pTransfer.timeoutSeconds);
            request->_failure = kind;
            request->_failureText = std::move(plain);
        }
        request->_done = true;
        request->_endMs = RequestClockMs();
    }
    Remove(pTransfer);
    if (_observer) _observer(*request);
}

void WebRequestSystem::Remove(WebRequestTransfer& pTransfer) {
    if (_multi) curl_multi_remove_handle(static_cast<CURLM*>(_multi), pTransfer.easy);
    ReturnEasy(pTransfer.easy);
    curl_slist_free_all(pTransfer.headers);
    auto at = std::find_if(_transfers.begin(), _transfers.end(),
                           [&](const auto& pEntry) { return pEntry.get() == &pTransfer; });
    if (at != _transfers.end()) _transfers.erase(at);
}

void WebRequestSystem::AbortAll() {
    for (auto& transfer : _transfers) transfer->request->Abort();
    Update();
}

void WebRequestSystem::Shutdown() {
    AbortAll();
    for (void* easy : _idleEasy) curl_easy_cleanup(static_cast<CURL*>(easy));
    _idleEasy.clear();
    if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
    if (_share) curl_share_cleanup(static_cast<CURLSH*>(_share));
    _multi = nullptr;
    _share = nullptr;
}

}  // namespace Engine
