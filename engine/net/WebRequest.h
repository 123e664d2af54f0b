#pragma once
// One HTTP(S) or file:// request and, once it is done, its result. Built by the caller, handed
// to WebRequestSystem::Send, then polled across frames; the system fills in the result.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

class WebRequestSystem;

class WebRequest {
public:
    using Header = std::pair<std::string, std::string>;

    // Why a request ended without a reply, sorted so that a caller can tell the member (and the
    // log) what to fix. A reply of any HTTP status is no failure.
    enum class FailureKind {
        None,       // a reply came (or the request is not done yet)
        Aborted,    // Abort() ended it
        Invalid,    // refused before it left: unsupported method, address scheme or header
        Untrusted,  // the certificate's signer is not in the trusted CA file, or that file is unreadable
        WrongHost,  // the certificate is valid but made out for another host name
        NoAnswer,   // nothing answered: the name did not resolve, the connection was refused, or time ran out
        Tls,        // another failure of the secure connection (handshake, protocol)
        Transfer,   // anything else: a broken reply, a missing local file, too many redirects
    };

    static constexpr const char* GET = "GET";
    static constexpr const char* POST = "POST";
    static constexpr const char* PUT = "PUT";
    static constexpr const char* PATCH = "PATCH";
    static constexpr const char* DELETE = "DELETE";

    WebRequest(std::string pMethod, std::string pUrl);
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // --- what to send (set before Send) ---
    const std::string& Method() const { return _method; }
    const std::string& Url() const { return _url; }
    // Replaces a header of the same name (names compare without case).
    void SetHeader(const std::string& pName, const std::string& pValue);
    const std::vector<Header>& Headers() const { return _headers; }
    void SetBody(std::string pBody) { _body = std::move(pBody); }
    const std::string& Body() const { return _body; }
    // Whole-transfer limit in seconds; 0 means none.
    void SetTimeout(double pSeconds) { _timeoutSeconds = pSeconds < 0 ? 0 : pSeconds; }
    double Timeout() const { return _timeoutSeconds; }

    // --- the result ---
    bool IsSent() const { return _sent; }
    bool IsDone() const { return _done; }
    // The HTTP status of the final reply; 0 when no reply came (and for file:// addresses).
    long Status() const { return _status; }
    // Transport failure, time-out or abort; empty on success. A non-2xx status is no error.
    // This is libcurl's own wording (without the address's query); FailureText says it plainly.
    const std::string& Error() const { return _error; }
    // The kind of failure; None while Error() is empty.
    FailureKind Failure() const { return _failure; }
    // One line for a person, empty on success. It names what was tried and never carries the
    // address's query, fragment or user part, so it may go to logs and messages as it is:
    //   Untrusted  "the service's certificate is not trusted (CA file /data/ca.pem)"
    //              "the service's certificate cannot be checked: CA file /x.pem cannot be read"
    //   WrongHost  "the certificate is for another host than 127.0.0.1"
    //   NoAnswer   "no answer from https://127.0.0.1:8443/v8/auth/login (connection refused)"
    //              ... "(the name does not resolve)", "(no reply within 5 s)", "(timed out)",
    //              "(the connection closed without a reply)"
    //   Tls        "no secure connection to https://host/path: <libcurl's reason>"
    //   others     libcurl's reason, or the refusal
    const std::string& FailureText() const { return _failureText; }
    // A short stable name of a kind for logs and traces: "none", "aborted", "invalid",
    // "untrusted", "wrong-host", "no-answer", "tls", "transfer".
    static const char* FailureName(FailureKind pKind);

    std::string ResponseText() const { return std::string(_response.begin(), _response.end()); }
    const std::vector<uint8_t>& ResponseBytes() const { return _response; }
    std::vector<uint8_t> TakeResponseBytes() { return std::move(_response); }
    // Headers of the final reply, in arrival order, names as the server wrote them.
    const std::vector<Header>& ResponseHeaders() const { return _responseHeaders; }
    // The value of a reply header (name without case), or "" when absent.
    std::string ResponseHeader(const std::string& pName) const;
    // 0..1. With an unknown length it creeps towards 1 as bytes arrive; 1 only when done.
    float DownloadProgress() const;
    float UploadProgress() const;
    uint64_t BytesDownloaded() const { return _downloaded; }
    // Milliseconds from Send to completion (so far, while running).
    int64_t ElapsedMs() const;

    // Ends the request now: it is done with an error and no status. Safe at any time.
    void Abort();

    // The address without its query and fragment: what may appear in logs and traces.
    static std::string UrlWithoutQuery(const std::string& pUrl);
    // UrlWithoutQuery, also without a "user:password@" part.
    static std::string UrlForLog(const std::string& pUrl);
    // Only the path of the address ("/v8/auth/login"), without scheme, host, query or fragment.
    static std::string PathOf(const std::string& pUrl);

private:
    friend class WebRequestSystem;
    friend struct WebRequestTransfer;

    std::string _method;
    std::string _url;
    std::vector<Header> _headers;
    std::string _body;
    double _timeoutSeconds = 0;

    bool _sent = false;
    bool _done = false;
    bool _aborted = false;
    long _status = 0;
    std::string _error;
    FailureKind _failure = FailureKind::None;
    std::string _failureText;
    std::vector<uint8_t> _response;
    std::vector<Header> _responseHeaders;
    uint64_t _downloaded = 0;
    uint64_t _downloadTotal = 0;
    uint64_t _uploaded = 0;
    uint64_t _uploadTotal = 0;
    int64_t _startMs = 0;
    int64_t _endMs = 0;
};

}  // namespace Engine
