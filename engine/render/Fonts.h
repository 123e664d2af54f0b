#pragma once
// Which font file a text's font name stands for. "regular", "bold" and "light" are the app's
// faces: a copy in the data folder ("Fonts/<name>.ttf") wins, else Comfortaa (Debian's
// fonts-comfortaa), else DejaVu Sans (fonts-dejavu-core). Any name ending in .ttf or .otf is a
// file (absolute or under the data folder); any other name counts as "regular".
#include <string>
#include <vector>

namespace Engine {

class Fonts {
public:
    // The file for a font name; pBold picks the bold face of the app's faces. Empty when no
    // candidate exists.
    // Kept for the run: the reference stays valid.
    static const std::string& ResolvePath(const std::string& pName, bool pBold);
    // The candidate files for one of the app's faces, in the order they are tried.
    static std::vector<std::string> Candidates(const std::string& pFace);

private:
    static std::string Lookup(const std::string& pName, bool pBold);
};

}  // namespace Engine
