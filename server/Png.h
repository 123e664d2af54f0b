#pragma once
// Placeholder pictures for the images the content names: a PNG in the image's theme colour.
#include <string>

namespace QelServer {

// pColour "#rrggbb"; the size follows the kind of image the path names (header, tile, other).
std::string MakePlaceholderPng(const std::string& pPath, const std::string& pColour);

}  // namespace QelServer
