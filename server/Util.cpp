/*
 * Writes timestamped log lines to stderr, reads the clock, makes random ids, hashes tokens and
 * passwords with libsodium, and converts text. CryptoInit has to succeed before threads use the
 * libsodium helpers. Log calls from different threads share the quiet flag, and password hashing
 * and verification share a fixed number of slots that bound their memory. The text helpers keep no
 * state and change the case of ASCII letters only.
 */
#include "server/Util.h"

#include <sodium.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <semaphore>

namespace QelServer {

namespace {
std::atomic<bool> gQuiet{false};

void Write(const char* pLevel, std::string_view pText) {
    if (gQuiet) return;
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    // gmtime_r fills this call's own tm; gmtime would share one static buffer among the logging
    // threads.
    gmtime_r(&t, &tm);
    char stamp[32];
    size_t stampSize = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ ", &tm);
    // One write per line and no lock around it: the socket threads log every request, and a line
    // written at once stays whole among the other threads' (a pipe keeps up to PIPE_BUF together).
    std::string line;
    line.reserve(stampSize + std::strlen(pLevel) + pText.size() + 2);
    line.append(stamp, stampSize).append(pLevel).append(" ").append(pText).append("\n");
    const char* data = line.data();
    size_t left = line.size();
    // write may take only part of the line, so the loop advances by what was taken. EINTR is
    // retried; another error, or 0, drops the rest without telling the caller.
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data += n;
        left -= static_cast<size_t>(n);
    }
}
}  // namespace

void LogInfo(std::string_view pText) {
    Write("INFO", pText);
}
void LogError(std::string_view pText) {
    Write("ERROR", pText);
}
void SetLogQuiet(bool pQuiet) {
    gQuiet = pQuiet;
}

int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string GameDay(int64_t pUnixSeconds, int pOffsetMinutes) {
    using namespace std::chrono;
    sys_seconds t{seconds{pUnixSeconds + int64_t(pOffsetMinutes) * 60}};
    // floor rounds down below zero too: instant 0 with offset -300 is -18000 s, which falls in day
    // -1, "1969-12-31". A cast would round towards zero and give day 0.
    year_month_day ymd{floor<days>(t)};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buffer;
}

int64_t MillisToGameDayEnd(int64_t pUnixMillis, int pOffsetMinutes) {
    int64_t local = pUnixMillis + int64_t(pOffsetMinutes) * 60000;
    int64_t day = 86400000;
    // The remainder takes the sign of local, hence the second step: local -1 becomes 86399999 and
    // leaves 1 ms. At local midnight the result is the full 86400000, never 0.
    int64_t into = ((local % day) + day) % day;
    return day - into;
}

bool CryptoInit() {
    // sodium_init returns 1 when it has already run, so a repeated call succeeds too.
    return sodium_init() >= 0;
}

std::string RandomHex(size_t pBytes) {
    std::vector<unsigned char> bytes(pBytes);
    randombytes_buf(bytes.data(), bytes.size());
    // sodium_bin2hex needs room for a NUL as well, which pop_back then removes.
    std::string out(pBytes * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes.data(), bytes.size());
    out.pop_back();
    return out;
}

std::string RandomLetters(size_t pCount) {
    std::string out;
    // A random byte modulo 26 would favour the first letters, as 256 is 9 * 26 + 22;
    // randombytes_uniform has no such bias.
    for (size_t i = 0; i < pCount; ++i) out.push_back(static_cast<char>('a' + randombytes_uniform(26)));
    return out;
}

std::string RandomToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char out[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(out, sizeof out, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return out;
}

std::string RandomUuid() {
    unsigned char b[16];
    randombytes_buf(b, sizeof b);
    // The high half of byte 6 is the version: 0xAB becomes 0x4B.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 are the variant, binary 10, so its first hex digit is 8, 9, a or
    // b.
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, b, sizeof b);
    std::string h(hex);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
           h.substr(20, 12);
}

// Without key or salt, the same token gives the same 64 digits each time, so a stored hash can be
// looked up by token.
std::string TokenHash(std::string_view pToken) {
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(pToken.data()), pToken.size(),
                       nullptr, 0);
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
}

std::string KeyedHash(std::string_view pKeyHex, std::string_view pText) {
    unsigned char key[32];
    size_t keyLen = 0;
    if (sodium_hex2bin(key, sizeof key, pKeyHex.data(), pKeyHex.size(), nullptr, &keyLen, nullptr) != 0)
        keyLen = 0;
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(pText.data()), pText.size(),
                       keyLen ? key : nullptr, keyLen);
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
}

bool SecureEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    // sodium_memcmp takes the same time wherever the bytes differ; only a difference in length
    // returns early.
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

namespace {
constexpr unsigned long long OPS = 2;
constexpr size_t MEM = 19u * 1024u * 1024u;
// Four hashes of 19 MiB need 76 MiB at most; a fifth caller blocks until a slot is free.
std::counting_semaphore<4> gHashSlots{4};

// Holds a slot for its scope, so an early return gives it back too.
struct HashSlot {
    HashSlot() { gHashSlots.acquire(); }
    ~HashSlot() { gHashSlots.release(); }
};
}  // namespace

std::string HashPassword(std::string_view pPassword) {
    HashSlot slot;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, pPassword.data(), pPassword.size(), OPS, MEM,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return "";
    return out;
}

bool VerifyPassword(std::string_view pHash, std::string_view pPassword) {
    // An empty hash, which HashPassword returns on failure, matches no password. The upper limit
    // leaves room for the NUL within crypto_pwhash_STRBYTES.
    if (pHash.empty() || pHash.size() >= crypto_pwhash_STRBYTES) return false;
    std::string hash(pHash);
    HashSlot slot;
    return crypto_pwhash_str_verify(hash.c_str(), pPassword.data(), pPassword.size()) == 0;
}

void DummyVerify(std::string_view pPassword) {
    // Made once, on the first call. HashPassword releases its slot before VerifyPassword takes
    // one, so a call never holds two.
    static const std::string dummy = HashPassword("dummy password for timing");
    VerifyPassword(dummy, pPassword);
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

std::string ToLower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ToUpper(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::vector<std::string> Split(std::string_view s, char pSep) {
    std::vector<std::string> out;
    size_t start = 0;
    // Empty pieces are kept: "a,,b" gives "a", "", "b", and empty text gives one empty piece.
    while (true) {
        size_t pos = s.find(pSep, start);
        out.emplace_back(
            s.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos) break;
        start = pos + 1;
    }
    return out;
}

std::string HtmlEscape(std::string_view s) {
    std::string out;
    // One pass over the input, so the '&' of an inserted entity is not escaped again.
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string JsonQuote(std::string_view s) {
    static const char* HEX = "0123456789abcdef";
    std::string out = "\"";
    // As a signed char, a UTF-8 byte above 0x7F would be negative and be taken for a control
    // character.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            out += "\\u00";
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

std::string UrlEncode(std::string_view s) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, so a two-byte UTF-8 character becomes two escapes: 0xC3 0xA9 gives
    // %C3%A9.
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 15]);
        }
    }
    return out;
}

bool StartsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}
bool EndsWith(std::string_view s, std::string_view p) {
    // The length is tested first, since the unsigned subtraction would wrap for a shorter s.
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

}  // namespace QelServer
