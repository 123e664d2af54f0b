#pragma once
// The app's sound names, as the clips are named in the Audio bundle.
#include <array>
#include <string>

namespace Obrin::QELWorld {

struct ConstantsAudio {
    static constexpr const char* BUTTON_TAP = "button-tap";
    static constexpr const char* NODE_TAP = "tap-on-level-token";
    static constexpr const char* NODE_UNLOCK = "level-dialogue-popup";
    static constexpr const char* STAR_COMPLETE = "gain-star";
    static constexpr const char* POP_STAR = "pop-star-{0}";
    static constexpr const char* TOKEN_RELASE = "token-release";
    static constexpr const char* TOKEN_PULL = "token-pullback-stretch";
    static constexpr const char* TOKEN_HIT_GOAL = "token-hits-goal";
    static constexpr const char* TOKEN_SCORE_REVEAL = "token-score-reveal";
    static constexpr const char* TOKEN_GROUND_HIT = "stone-thud-08";
    // By world index (0-based).
    static constexpr std::array<const char*, 6> TOKEN_HIT_SOUNDS = {
        "stone-thud-10", "glass-hit-01", "stone-thud-10", "glass-hit-01", "stone-thud-10", "stone-thud-10"};
    static constexpr const char* CHEST_DROP_IN = "stone-thud-10";
    static constexpr const char* CHEST_OPEN = "ambient-game-loot-wooden-chest";
    static constexpr const char* CHEST_COUNTER = "count-fast-loop";

    // "world03-map-music" / "world03-game-music" for the one-based world number 3.
    static std::string MapMusic(int pWorldNumber);
    static std::string GameMusic(int pWorldNumber);
    // POP_STAR with its number filled in ("pop-star-2").
    static std::string PopStar(int pNumber);
};

}  // namespace Obrin::QELWorld
