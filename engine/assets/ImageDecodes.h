#pragma once
// Every picture this process turns into pixels goes through Decode, which counts it by its
// bytes: the same picture decoded twice counts twice under one picture, whatever name it was
// loaded by. A run reports the tally at exit (Summary), so that a picture decoded more often than
// once is seen in the trace and in tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace Engine {

class ImageDecodes {
public:
    // pData decoded (QOI, as ARGB8888; else PNG or any format SDL_image reads), counted under
    // pName for the report; the caller owns the surface. Null when the bytes are no readable
    // image (still counted: the work was done).
    static SDL_Surface* Decode(const void* pData, size_t pSize, const std::string& pName);
    // A QOI picture decoded straight into the caller's pixels (native-endian ARGB8888 words, rows
    // pPitch bytes apart, room for the size PngSize reads), counted like Decode: a texture's
    // own memory is filled without a picture-sized surface in between. False, and not counted,
    // for bytes that are no QOI picture; false for a damaged one.
    static bool DecodeQoiInto(const void* pData, size_t pSize, const std::string& pName, void* pTarget, int pPitch);
    static bool IsQoi(const void* pData, size_t pSize);
    // A PNG's (or a QOI picture's) size from its header, without decoding it; false for bytes
    // that are neither.
    static bool PngSize(const void* pData, size_t pSize, int* pWidth, int* pHeight);
    // Counts a decode done elsewhere.
    static void Note(const void* pData, size_t pSize, const std::string& pName);

    static size_t Total();     // decodes since start (or Reset)
    static size_t Pictures();  // distinct pictures among them
    // Decodes of the picture with exactly these bytes.
    static size_t Of(const void* pData, size_t pSize);
    // The names of pictures decoded more than once, with their counts ("Launch/logo x3").
    static std::vector<std::string> Repeated();
    // "pictures decoded: 7 (7 pictures, none more than once)" or "... decoded again: A x2, B x3".
    static std::string Summary();
    static void Reset();
};

}  // namespace Engine
