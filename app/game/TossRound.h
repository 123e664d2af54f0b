#pragma once
// The score keeping of one token toss round: what a throw's ring earns, whether the throw ends
// the game (one throw for a member, up to three in the tutorial until one lands in the cauldron)
// and what the round hands on when it ends (-1 marks a failed tutorial).
#include <array>

namespace Obrin::QELWorld {

class TossRound {
public:
    // Tokens for rings 0 (in the cauldron) to 4; rings 5 and 6 earn nothing.
    static constexpr std::array<int, 5> POINT_VALUES{5, 4, 3, 2, 1};
    static constexpr int RING_COUNT = static_cast<int>(POINT_VALUES.size());
    // Throws of a tutorial round.
    static constexpr int MAX_ATTEMPTS = 3;

    struct Throw {
        int earnedTokens = 0;  // what the round hands on when it is over
        bool gameOver = false;
        bool hitGoal = false;  // ring 0: the cauldron celebrates
    };

    explicit TossRound(bool pFtux = false) : _isFtux(pFtux) {}

    void SetFtux(bool pFtux) { _isFtux = pFtux; }
    bool Ftux() const { return _isFtux; }
    // A new round (a replay): no tokens yet, no throws made.
    void Restart();
    // Scores one throw that came to rest in pRing.
    Throw PointsEarned(int pRing);
    static int TokensFor(int pRing);

    int EarnedTokens() const { return _earnedTokens; }
    int Attempts() const { return _tutorialAttempts; }

private:
    bool _isFtux = false;
    int _earnedTokens = -1;
    int _tutorialAttempts = 0;
};

}  // namespace Obrin::QELWorld
