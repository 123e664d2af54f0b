/*
 * Decodes picture bytes for the renderer and keeps a tally of the decodes by content. Decode and
 * DecodeQoiInto check their arguments, call Note, then hand QOI bytes to QoiImage; Decode gives
 * everything else to SDL_image. The tally is one table for the process behind a mutex, which each
 * function that touches it locks for itself. IsQoi and PngSize read headers only and count
 * nothing.
 */
#include "engine/assets/ImageDecodes.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "engine/assets/QoiImage.h"

namespace Engine {

namespace {

// A count of 0 marks an entry the map has just created, which is how Note knows to store the name.
struct ImageDecodesEntry {
    std::string name;  // the first name the picture was decoded under
    size_t count = 0;
};

struct ImageDecodesTally {
    std::mutex mutex;  // asynchronous loads may decode off the main thread
    std::unordered_map<uint64_t, ImageDecodesEntry> pictures;
    size_t total = 0;
};

// Built on first use, which the language makes thread-safe, so a decode may come from any thread
// or from another static's start-up.
ImageDecodesTally& ImageDecodesState() {
    static ImageDecodesTally tally;
    return tally;
}

// The bytes' hash with their length: two different pictures of one hash are not a concern for
// a tally (the length alone already tells nearly every pair apart).
uint64_t ImageDecodesKey(const void* pData, size_t pSize) {
    std::string_view bytes(static_cast<const char*>(pData), pData ? pSize : 0);
    // std::hash promises equal results only within one run of the program, so this key must not be
    // stored or compared between runs.
    return static_cast<uint64_t>(std::hash<std::string_view>{}(bytes)) ^ (static_cast<uint64_t>(pSize) << 1);
}

}  // namespace

SDL_Surface* ImageDecodes::Decode(const void* pData, size_t pSize, const std::string& pName) {
    // SDL_RWFromConstMem takes the size as an int, so larger input is refused before the cast.
    // Nothing refused here is counted.
    if (!pData || pSize == 0 || pSize > size_t(std::numeric_limits<int>::max())) return nullptr;
    Note(pData, pSize, pName);
    int width = 0, height = 0;
    if (QoiImage::Size(pData, pSize, &width, &height)) {
        // Straight into the format the renderer's textures use, so the caller converts nothing.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) return nullptr;
        // The surface's own pitch is passed on, as SDL may pad its rows beyond width * 4 bytes.
        if (!QoiImage::DecodeInto(pData, pSize, static_cast<uint8_t*>(surface->pixels), size_t(surface->pitch), true)) {
            SDL_FreeSurface(surface);
            SDL_SetError("damaged QOI picture");
            return nullptr;
        }
        return surface;
    }
    SDL_RWops* source = SDL_RWFromConstMem(pData, static_cast<int>(pSize));
    // The 1 makes IMG_Load_RW close the source, on failure as well. The source reads pData in
    // place, so the bytes must stay valid until this returns.
    return source ? IMG_Load_RW(source, 1) : nullptr;
}

bool ImageDecodes::DecodeQoiInto(const void* pData, size_t pSize, const std::string& pName, void* pTarget,
                                 int pPitch) {
    // The pitch must be positive before it becomes a size_t; a negative one would turn into a huge
    // step between rows.
    if (!IsQoi(pData, pSize) || !pTarget || pPitch <= 0) return false;
    Note(pData, pSize, pName);
    if (QoiImage::DecodeInto(pData, pSize, static_cast<uint8_t*>(pTarget), size_t(pPitch), true)) return true;
    SDL_SetError("damaged QOI picture");
    return false;
}

bool ImageDecodes::IsQoi(const void* pData, size_t pSize) {
    return QoiImage::Size(pData, pSize, nullptr, nullptr);
}

bool ImageDecodes::PngSize(const void* pData, size_t pSize, int* pWidth, int* pHeight) {
    if (QoiImage::Size(pData, pSize, pWidth, pHeight)) return true;
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the first chunk, which is always IHDR: length, type, width, height.
    const auto* bytes = static_cast<const uint8_t*>(pData);
    // 24 bytes reach to the end of the height: 8 of signature, then 4 each for length, type, width
    // and height. The outputs are untouched when this fails.
    if (!bytes || pSize < 24 || std::memcmp(bytes, SIGNATURE, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    // PNG stores its numbers with the high byte first: 00 00 01 00 is 256. Each byte is widened
    // before the shift, which could overflow a signed int otherwise.
    auto word = [&](size_t pAt) {
        return (uint32_t(bytes[pAt]) << 24) | (uint32_t(bytes[pAt + 1]) << 16) | (uint32_t(bytes[pAt + 2]) << 8) |
               uint32_t(bytes[pAt + 3]);
    };
    uint32_t width = word(16), height = word(20);
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return false;
    if (pWidth) *pWidth = static_cast<int>(width);
    if (pHeight) *pHeight = static_cast<int>(height);
    return true;
}

void ImageDecodes::Note(const void* pData, size_t pSize, const std::string& pName) {
    auto& tally = ImageDecodesState();
    std::lock_guard<std::mutex> lock(tally.mutex);
    ImageDecodesEntry& entry = tally.pictures[ImageDecodesKey(pData, pSize)];
    // Only the first decode sets the name; later names for the same bytes are dropped and just
    // raise the count.
    if (entry.count++ == 0) entry.name = pName.empty() ? "(unnamed)" : pName;
    ++tally.total;
}

size_t ImageDecodes::Total() {
    auto& tally = ImageDecodesState();
    std::lock_guard<std::mutex> lock(tally.mutex);
    return tally.total;
}

size_t ImageDecodes::Pictures() {
    auto& tally = ImageDecodesState();
    std::lock_guard<std::mutex> lock(tally.mutex);
    return tally.pictures.size();
}

size_t ImageDecodes::Of(const void* pData, size_t pSize) {
    auto& tally = ImageDecodesState();
    std::lock_guard<std::mutex> lock(tally.mutex);
    // find rather than [], which would add an entry for a picture never decoded and so raise
    // Pictures.
    auto it = tally.pictures.find(ImageDecodesKey(pData, pSize));
    return it == tally.pictures.end() ? 0 : it->second.count;
}

std::vector<std::string> ImageDecodes::Repeated() {
    auto& tally = ImageDecodesState();
    std::lock_guard<std::mutex> lock(tally.mutex);
    std::vector<std::string> names;
    for (const auto& [key, entry] : tally.pictures)
        if (entry.count > 1) names.push_back(entry.name + " x" + std::to_string(entry.count));
    // The map's order is unspecified; sorting gives the same report for the same decodes.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ImageDecodes::Summary() {
    // Repeated, Total and Pictures each lock the mutex themselves. It is not recursive, so it must
    // not be held here.
    std::vector<std::string> repeated = Repeated();
    std::string text = "[Assets] pictures decoded: " + std::to_string(Total()) + " (" +
                       std::to_string(Pictures()) + " pictures, ";
    if (repeated.empty()) return text + "none more than once)";
    text += "decoded again: ";
    for (size_t i = 0; i < repeated.size(); ++i) text += (i ? ", " : "") + repeated[i];
    return text + ")";
}

void ImageDecodes::Reset() {
    auto& tally = ImageDecodesState();
    std::lock_guard<std::mutex> lock(tally.mutex);
    tally.pictures.clear();
    tally.total = 0;
}

}  // namespace Engine
