#pragma once
// Checks a downloaded PNG file whole without decoding it, so that the texture made from the file
// is its one decode: the signature, an IHDR first, every chunk inside the file with a right CRC,
// an IEND that ends the file.
#include <cstdint>
#include <string>
#include <vector>

namespace Obrin::QELWorld {

enum class PngFileCheck { Whole, NotPng, Damaged, CutOff };

// Sets the size from the IHDR when the file is whole.
PngFileCheck CheckPngFile(const std::vector<uint8_t>& pBytes, int* pWidth, int* pHeight);
// "not a PNG file", "damaged PNG file", "cut-off PNG file" (empty for a whole one).
std::string PngFileCheckText(PngFileCheck pCheck);

}  // namespace Obrin::QELWorld
