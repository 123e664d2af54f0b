#pragma once
// The easing formulas, inline so that the tween engine's frame loop evaluates them without a
// call; EaseEvaluate is the same function out of line.
#include <cmath>
#include <numbers>

#include "engine/anim/Ease.h"

namespace Engine::EaseFormulas {

inline constexpr float PI = std::numbers::pi_v<float>;
// The usual overshoot of the Back family: about 10 % past the target.
inline constexpr float BACK_OVERSHOOT = 1.70158f;
inline constexpr float BACK_OVERSHOOT_IN_OUT = BACK_OVERSHOOT * 1.525f;
inline constexpr float ELASTIC_PERIOD = 2 * PI / 3;
inline constexpr float ELASTIC_PERIOD_IN_OUT = 2 * PI / 4.5f;

inline float OutBounce(float t) {
    constexpr float N = 7.5625f;
    constexpr float D = 2.75f;
    if (t < 1 / D) return N * t * t;
    if (t < 2 / D) {
        t -= 1.5f / D;
        return N * t * t + 0.75f;
    }
    if (t < 2.5f / D) {
        t -= 2.25f / D;
        return N * t * t + 0.9375f;
    }
    t -= 2.625f / D;
    return N * t * t + 0.984375f;
}

// Whole powers by multiplication: std::pow costs several times as much per tween and frame.
inline float Pow(float pBase, int pExponent) {
    float result = 1;
    for (int i = 0; i < pExponent; ++i) result *= pBase;
    return result;
}

// In-out of a power curve: the in half scaled into 0..0.5 and mirrored for the out half.
inline float InOutPow(float t, int n) {
    if (t < 0.5f) return Pow(2.0f, n - 1) * Pow(t, n);
    return 1 - Pow(-2 * t + 2, n) / 2;
}

[[gnu::always_inline]] inline float Evaluate(Ease pEase, float t) {
    // Pinning the ends keeps a finished tween exactly on its end value whatever the rounding.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (pEase) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * PI / 2);
        case Ease::OutSine: return std::sin(t * PI / 2);
        case Ease::InOutSine: return -(std::cos(PI * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return InOutPow(t, 2);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - Pow(1 - t, 3);
        case Ease::InOutCubic: return InOutPow(t, 3);
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - Pow(1 - t, 4);
        case Ease::InOutQuart: return InOutPow(t, 4);
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: return 1 - Pow(1 - t, 5);
        case Ease::InOutQuint: return InOutPow(t, 5);
        case Ease::InExpo: return std::exp2(10 * t - 10);
        case Ease::OutExpo: return 1 - std::exp2(-10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
        case Ease::InBack: return (BACK_OVERSHOOT + 1) * t * t * t - BACK_OVERSHOOT * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + (BACK_OVERSHOOT + 1) * u * u * u + BACK_OVERSHOOT * u * u;
        }
        case Ease::InOutBack: {
            constexpr float C = BACK_OVERSHOOT_IN_OUT;
            if (t < 0.5f) return (2 * t) * (2 * t) * ((C + 1) * 2 * t - C) / 2;
            float u = 2 * t - 2;
            return (u * u * ((C + 1) * u + C) + 2) / 2;
        }
        case Ease::InElastic:
            return -std::exp2(10 * t - 10) * std::sin((t * 10 - 10.75f) * ELASTIC_PERIOD);
        case Ease::OutElastic:
            return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * ELASTIC_PERIOD) + 1;
        case Ease::InOutElastic: {
            float s = std::sin((20 * t - 11.125f) * ELASTIC_PERIOD_IN_OUT);
            return t < 0.5f ? -(std::exp2(20 * t - 10) * s) / 2 : (std::exp2(-20 * t + 10) * s) / 2 + 1;
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    return t;
}

}  // namespace Engine::EaseFormulas
