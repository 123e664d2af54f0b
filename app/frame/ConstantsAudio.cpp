/*
 * Builds the sound names that contain a number.
 */
#include "app/frame/ConstantsAudio.h"

#include <cstdio>

namespace Obrin::QELWorld {

namespace {

// Pads the number to two digits: 3 gives "world03", 12 gives "world12".
std::string WorldMusic(int pWorldNumber, const char* pKind) {
    char name[48];
    std::snprintf(name, sizeof name, "world%02d-%s-music", pWorldNumber, pKind);
    return name;
}

}  // namespace

std::string ConstantsAudio::MapMusic(int pWorldNumber) {
    return WorldMusic(pWorldNumber, "map");
}
std::string ConstantsAudio::GameMusic(int pWorldNumber) {
    return WorldMusic(pWorldNumber, "game");
}

std::string ConstantsAudio::PopStar(int pNumber) {
    std::string name = POP_STAR;
    // The 3 is the length of "{0}", which POP_STAR must contain for find to succeed.
    return name.replace(name.find("{0}"), 3, std::to_string(pNumber));
}

}  // namespace Obrin::QELWorld
