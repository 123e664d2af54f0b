/*
 * Turns a landing answer into fixed text for logs, with "NONE" also covering values outside the
 * three cases.
 */
#include "app/game/TokenHazard.h"

namespace Obrin::QELWorld {

std::string_view TokenHazardName(TokenHazard pHazard) {
    switch (pHazard) {
        case TokenHazard::NONE: return "NONE";
        case TokenHazard::MISS: return "MISS";
        case TokenHazard::BOUNCE: return "BOUNCE";
    }
    return "NONE";
}

}  // namespace Obrin::QELWorld
