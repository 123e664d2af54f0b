#pragma once
// What the round and the token exchange. Positions are anchored positions in the frame of the game
// area that holds the token and the cauldrons (y up). The round
// - subscribes to the power meter's events and passes every drag movement on to
//   Token::UpdatePositionAndArrow with the cauldrons' rims (Vec4), bodies (Engine::Rect: min corner
//   and size) and horizontal scales, one entry per cauldron in the same order;
// - calls Token::Throw when the meter raises TokenThrown, Token::ResetPosition on ResetCoinPosition;
// - answers Token::LandingCheck at once through its callback with the TokenHazard at the point;
// - plays what Token::PlaySound asks for and scores Token::PointsEarned(ring, cauldron index);
// - calls Token::Reset before the next throw and Token::CancelTweens when it closes.
#include "app/game/TokenHazard.h"
#include "engine/core/Math.h"

namespace Obrin::QELWorld {

// A rim ellipse: centre (x, y), full width z and full height w.
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vec4&) const = default;
};

}  // namespace Obrin::QELWorld
