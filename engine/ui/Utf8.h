#pragma once
// Small UTF-8 helpers for editing text by code points.
#include <cstddef>
#include <string>

namespace Engine::Utf8 {

// The code point starting at byte pPos (advancing pPos past it); U+FFFD for a broken sequence.
char32_t Decode(const std::string& pText, size_t& pPos);
void Append(std::string& pOut, char32_t pCodePoint);
size_t CodePointCount(const std::string& pText);
// The byte offset of the code point boundary before / after pPos.
size_t PreviousBoundary(const std::string& pText, size_t pPos);
size_t NextBoundary(const std::string& pText, size_t pPos);

}  // namespace Engine::Utf8
