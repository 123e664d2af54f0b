/*
 * Holds one request's data and answers questions about its state; the network work is done by
 * WebRequestSystem, which writes the private result fields as a friend. Headers and body are set
 * first, Send stamps the start, and Update then moves the byte counters until the request is done.
 * Progress and elapsed time are computed from those fields on each call, and the static helpers
 * cut addresses down for logs and failure texts.
 */
#include "engine/net/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace Engine {
namespace {

bool SameName(const std::string& pA, const std::string& pB) {
    return pA.size() == pB.size() &&
           std::equal(pA.begin(), pA.end(), pB.begin(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

// Must stay on the same steady clock that Send uses for _startMs, or ElapsedMs would subtract
// unrelated times.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Bytes of unknown total: a curve that moves with every chunk but stays below 1, so that a
// watcher of "progress changed" still sees a live transfer.
constexpr double UNKNOWN_LENGTH_SCALE = 256.0 * 1024.0;

}  // namespace

WebRequest::WebRequest(std::string pMethod, std::string pUrl)
    : _method(std::move(pMethod)), _url(std::move(pUrl)) {
    // Send compares methods exactly with the upper-case constants, so "post" has to become "POST"
    // here.
    std::transform(_method.begin(), _method.end(), _method.begin(),
                   [](unsigned char c) { return std::toupper(c); });
}

void WebRequest::SetHeader(const std::string& pName, const std::string& pValue) {
    for (Header& header : _headers) {
        if (SameName(header.first, pName)) {
            header.second = pValue;
            return;
        }
    }
    _headers.emplace_back(pName, pValue);
}

std::string WebRequest::ResponseHeader(const std::string& pName) const {
    // With repeated headers, such as Set-Cookie, the first to arrive wins.
    for (const Header& header : _responseHeaders)
        if (SameName(header.first, pName)) return header.second;
    return "";
}

float WebRequest::DownloadProgress() const {
    if (_done) return 1.0f;
    // Capped because all bytes can be in before the request is marked done; 1 is kept for _done.
    if (_downloadTotal > 0)
        return std::min(0.999f, static_cast<float>(static_cast<double>(_downloaded) / _downloadTotal));
    if (_downloaded == 0) return 0.0f;
    double bytes = static_cast<double>(_downloaded);
    // 256 KiB received gives 0.9 * 0.5 = 0.45, 768 KiB gives 0.675; the limit is 0.9.
    return static_cast<float>(0.9 * bytes / (bytes + UNKNOWN_LENGTH_SCALE));
}

float WebRequest::UploadProgress() const {
    if (_done) return 1.0f;
    if (_uploadTotal == 0) return 0.0f;
    return std::min(0.999f, static_cast<float>(static_cast<double>(_uploaded) / _uploadTotal));
}

int64_t WebRequest::ElapsedMs() const {
    if (!_sent) return 0;
    return (_done ? _endMs : NowMs()) - _startMs;
}

// Only marks the request; the curl handle is released in the system's next Update, which sees
// _aborted. Finish leaves these fields alone once _aborted is set.
void WebRequest::Abort() {
    if (_done) return;
    _aborted = true;
    _done = true;
    _status = 0;
    _error = "Request aborted";
    _failure = FailureKind::Aborted;
    _failureText = "the request was aborted";
    _endMs = _sent ? NowMs() : 0;
}

std::string WebRequest::UrlWithoutQuery(const std::string& pUrl) {
    return pUrl.substr(0, pUrl.find_first_of("?#"));
}

std::string WebRequest::UrlForLog(const std::string& pUrl) {
    std::string url = UrlWithoutQuery(pUrl);
    size_t scheme = url.find("://");
    size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    size_t hostEnd = url.find('/', hostStart);
    size_t at = url.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at != std::string::npos && at >= hostStart) url.erase(hostStart, at + 1 - hostStart);
    return url;
}

const char* WebRequest::FailureName(FailureKind pKind) {
    switch (pKind) {
        case FailureKind::None:
            return "none";
        case FailureKind::Aborted:
            return "aborted";
        case FailureKind::Invalid:
            return "invalid";
        case FailureKind::Untrusted:
            return "untrusted";
        case FailureKind::WrongHost:
            return "wrong-host";
        case FailureKind::NoAnswer:
            return "no-answer";
        case FailureKind::Tls:
            return "tls";
        case FailureKind::Transfer:
            return "transfer";
    }
    return "transfer";
}

std::string WebRequest::PathOf(const std::string& pUrl) {
    std::string url = UrlWithoutQuery(pUrl);
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    size_t pathStart = url.find('/', scheme + 3);
    if (url.compare(0, scheme, "file") == 0) return url.substr(scheme + 3);
    return pathStart == std::string::npos ? "/" : url.substr(pathStart);
}

}  // namespace Engine
