#pragma once
// Small helpers of the service: log, time, random tokens, hashing, text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace QelServer {

// ---- log (stderr, one line each; never pass secrets) ----------------------------------------
void LogInfo(std::string_view pText);
void LogError(std::string_view pText);
void SetLogQuiet(bool pQuiet);

// ---- time -----------------------------------------------------------------------------------
int64_t NowSeconds();
int64_t NowMillis();
// The game day ("yyyy-MM-dd") of an instant for the day offset in minutes (-300: UTC-5).
std::string GameDay(int64_t pUnixSeconds, int pOffsetMinutes);
// Milliseconds from the instant to the end of its game day.
int64_t MillisToGameDayEnd(int64_t pUnixMillis, int pOffsetMinutes);

// ---- crypto (libsodium) ---------------------------------------------------------------------
bool CryptoInit();
std::string RandomHex(size_t pBytes);            // 2 * pBytes lowercase hex digits
std::string RandomLetters(size_t pCount);        // lowercase letters
std::string RandomToken();                       // 32 random bytes, base64url without padding
std::string RandomUuid();                        // version 4 UUID text
std::string TokenHash(std::string_view pToken);  // hex BLAKE2b-256 of the token
std::string KeyedHash(std::string_view pKeyHex, std::string_view pText);  // hex, 32 bytes
bool SecureEquals(std::string_view a, std::string_view b);
// argon2id at OWASP's minimum cost (19 MiB, t = 2, p = 1); "" on failure. At most a few hashes
// run at once, which bounds the memory they take.
std::string HashPassword(std::string_view pPassword);
bool VerifyPassword(std::string_view pHash, std::string_view pPassword);
// Spends the same time as a failed verification (for unknown accounts).
void DummyVerify(std::string_view pPassword);

// ---- text -----------------------------------------------------------------------------------
std::string Trim(std::string_view s);
std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);
std::vector<std::string> Split(std::string_view s, char pSep);
std::string HtmlEscape(std::string_view s);
// A JSON string literal with its quotes (the text is taken as UTF-8 as it stands).
std::string JsonQuote(std::string_view s);
bool IsJsonObject(std::string_view s);  // JsonText.cpp
std::string UrlEncode(std::string_view s);
bool StartsWith(std::string_view s, std::string_view p);
bool EndsWith(std::string_view s, std::string_view p);

}  // namespace QelServer
