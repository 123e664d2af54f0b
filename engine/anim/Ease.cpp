/*
 * Gives the inline easing formulas an out-of-line entry point and converts between Ease values and
 * their names. Both name lookups share one table indexed by the enum's numeric value, and both
 * fall back to Linear.
 */
#include "engine/anim/Ease.h"

#include <cctype>

#include "engine/anim/EaseFormulas.h"

namespace Engine {
namespace {

// The order has to match the Ease enum entry for entry, since the index is cast straight to and
// from it.
constexpr std::string_view NAMES[EASE_COUNT] = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // std::tolower is undefined for negative values other than EOF, hence the casts to unsigned
    // char.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

float EaseEvaluate(Ease pEase, float t) {
    return EaseFormulas::Evaluate(pEase, t);
}

std::string_view EaseName(Ease pEase) {
    int index = static_cast<int>(pEase);
    // A value cast from a number outside the enum's range yields "Linear" instead of reading past
    // the table.
    return index >= 0 && index < EASE_COUNT ? NAMES[index] : NAMES[0];
}

Ease EaseFromName(std::string_view pName, bool* pKnown) {
    for (int i = 0; i < EASE_COUNT; ++i) {
        if (SameIgnoringCase(pName, NAMES[i])) {
            if (pKnown) *pKnown = true;
            return static_cast<Ease>(i);
        }
    }
    if (pKnown) *pKnown = false;
    return Ease::Linear;
}

}  // namespace Engine
