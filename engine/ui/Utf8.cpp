/*
 * Converts between UTF-8 bytes and code points and moves byte offsets by whole code points. The
 * counting and boundary functions do not decode; they rely on continuation bytes being
 * recognisable on their own.
 */
#include "engine/ui/Utf8.h"

namespace Engine::Utf8 {

namespace {
// Continuation bytes have the bit pattern 10xxxxxx.
bool IsContinuation(unsigned char pByte) { return (pByte & 0xC0) == 0x80; }
}  // namespace

// pPos must be below the text's size on entry. It moves on by at least one byte even for broken
// input, so a decoding loop always ends.
char32_t Decode(const std::string& pText, size_t& pPos) {
    unsigned char c = static_cast<unsigned char>(pText[pPos++]);
    if (c < 0x80) return c;
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload: five, four or three bits for one, two or three extra bytes.
    // C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t cp = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        // The offending byte is not consumed: E2 41 yields U+FFFD, and the next call reads the 41
        // as "A".
        if (pPos >= pText.size() || !IsContinuation(static_cast<unsigned char>(pText[pPos]))) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(pText[pPos++]) & 0x3F);
    }
    return cp;
}

void Append(std::string& pOut, char32_t pCodePoint) {
    char32_t cp = pCodePoint;
    if (cp < 0x80) {
        pOut += static_cast<char>(cp);
    } else if (cp < 0x800) {
        pOut += static_cast<char>(0xC0 | (cp >> 6));
        pOut += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        pOut += static_cast<char>(0xE0 | (cp >> 12));
        pOut += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        pOut += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        pOut += static_cast<char>(0xF0 | (cp >> 18));
        pOut += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        pOut += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        pOut += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t CodePointCount(const std::string& pText) {
    size_t count = 0;
    for (unsigned char c : pText)
        if (!IsContinuation(c)) ++count;
    return count;
}

// Steps back over continuation bytes to a lead byte: in the bytes 61 C3 A9, offset 3 goes to 1. An
// offset beyond the end is first brought back to the end.
size_t PreviousBoundary(const std::string& pText, size_t pPos) {
    if (pPos == 0) return 0;
    if (pPos > pText.size()) return pText.size();
    size_t p = pPos - 1;
    while (p > 0 && IsContinuation(static_cast<unsigned char>(pText[p]))) --p;
    return p;
}

size_t NextBoundary(const std::string& pText, size_t pPos) {
    if (pPos >= pText.size()) return pText.size();
    size_t p = pPos + 1;
    while (p < pText.size() && IsContinuation(static_cast<unsigned char>(pText[p]))) ++p;
    return p;
}

}  // namespace Engine::Utf8
