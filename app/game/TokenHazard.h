#pragma once
// What lies at a point of the token toss ground: the round's answer to the token's landing check.
#include <string_view>

namespace Obrin::QELWorld {

enum class TokenHazard : int {
    NONE = 0,    // plain ground
    MISS = 1,    // out of bounds: the token vanishes on its final landing
    BOUNCE = 2,  // an obstacle: the token bounces off it
};

// "NONE", "MISS", "BOUNCE" (for logs and test messages).
std::string_view TokenHazardName(TokenHazard pHazard);

}  // namespace Obrin::QELWorld
