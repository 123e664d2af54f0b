#pragma once
// Easing functions: map normalised time 0..1 to progress. Every function gives exactly 0 at 0 and
// 1 at 1; Back and Elastic leave 0..1 in between.
#include <cstdint>
#include <string_view>

namespace Engine {

enum class Ease : uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

constexpr int EASE_COUNT = static_cast<int>(Ease::InOutBounce) + 1;

// pT is clamped to 0..1 first.
float EaseEvaluate(Ease pEase, float pT);

// The name as written in template data ("OutBack").
std::string_view EaseName(Ease pEase);

// Case-insensitive; an unknown name gives Linear and sets *pKnown to false.
Ease EaseFromName(std::string_view pName, bool* pKnown = nullptr);

}  // namespace Engine
