// What a throw's ring earns, when a round ends (one throw for a member; the tutorial until a throw
// lands in the cauldron, at most three) and what it hands on: -1 marks a failed tutorial.
#include <gtest/gtest.h>

#include <vector>

#include "app/game/TossRound.h"

namespace Obrin::QELWorld {
namespace {

// Feeds ring numbers to a TossRound and checks what each throw returns and what the round has
// kept. The constructor's flag picks the game: false ends it after one throw, true plays the
// tutorial. Ring 0 is the goal and earns 5, each ring further out earns one less, and rings 5 and
// 6 earn nothing.
TEST(RoundScoringTest, EachRingEarnsItsTokensAndAMembersSingleThrowEndsTheGame) {
    const struct {
        int ring;
        int tokens;
    } cases[] = {{0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 0}, {6, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ring);
        TossRound round(false);
        TossRound::Throw result = round.PointsEarned(c.ring);
        EXPECT_TRUE(result.gameOver);
        EXPECT_EQ(result.earnedTokens, c.tokens);
        EXPECT_EQ(round.EarnedTokens(), c.tokens);
        EXPECT_EQ(result.hitGoal, c.ring == 0);
    }
}

TEST(RoundScoringTest, TheTutorialGoesOnUntilTheCauldronOrTheThirdThrow) {
    const struct {
        const char* what;
        std::vector<int> rings;
        // Runs parallel to rings: over[i] is the expected gameOver after rings[i], so both lists
        // need the same length.
        std::vector<bool> over;
        int handedOn;
    } cases[] = {
        {"in the cauldron at once", {0}, {true}, 5},
        {"near, then in the cauldron", {1, 0}, {false, true}, 5},
        {"in on the third throw", {2, 6, 0}, {false, false, true}, 5},
        {"three throws without the cauldron", {1, 2, 5}, {false, false, true}, -1},
        {"three throws beyond every ring", {6, 6, 6}, {false, false, true}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TossRound round(true);
        TossRound::Throw result;
        for (size_t i = 0; i < c.rings.size(); ++i) {
            result = round.PointsEarned(c.rings[i]);
            EXPECT_EQ(result.gameOver, c.over[i]) << "throw " << i + 1;
        }
        // Holds the last throw's result, not a sum: rings 2, 6, 0 hand on 5, and 1, 2, 5 hand on
        // -1 despite the near throws.
        EXPECT_EQ(result.earnedTokens, c.handedOn);
        EXPECT_EQ(round.Attempts(), static_cast<int>(c.rings.size()));
    }
}

TEST(RoundScoringTest, AReplayStartsWithNoTokensAndNoThrows) {
    TossRound round(true);
    round.PointsEarned(3);
    round.PointsEarned(3);
    round.Restart();
    EXPECT_EQ(round.EarnedTokens(), 0);
    EXPECT_EQ(round.Attempts(), 0);
    // Two throws came before Restart, so this would be the third and end the game if the count had
    // survived.
    EXPECT_FALSE(round.PointsEarned(3).gameOver) << "a replayed tutorial has its three throws again";
}

}  // namespace
}  // namespace Obrin::QELWorld
