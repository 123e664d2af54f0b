#include "app/game/TossRound.h"

namespace Obrin::QELWorld {

void TossRound::Restart() {
    _earnedTokens = 0;
    _tutorialAttempts = 0;
}

int TossRound::TokensFor(int pRing) { return pRing >= 0 && pRing < RING_COUNT ? POINT_VALUES[pRing] : 0; }

TossRound::Throw TossRound::PointsEarned(int pRing) {
    Throw result;
    // Outside the tutorial one throw ends the game; in it only a throw into the cauldron does.
    bool complete = pRing == 0 || !_isFtux;
    _earnedTokens = TokensFor(pRing);
    result.hitGoal = pRing == 0;
    ++_tutorialAttempts;
    if (complete) {
        result.gameOver = true;
    } else if (_tutorialAttempts >= MAX_ATTEMPTS) {
        _earnedTokens = -1;
        result.gameOver = true;
    }
    result.earnedTokens = _earnedTokens;
    return result;
}

}  // namespace Obrin::QELWorld
