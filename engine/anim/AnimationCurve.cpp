/*
 * Stores keys sorted by time and interpolates between the two around the asked time. The
 * constructor sorts and AddKey inserts in place, so Evaluate can search by halving without
 * checking the order.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> pKeys) : _keys(std::move(pKeys)) {
    std::stable_sort(_keys.begin(), _keys.end(), EarlierKey);
}

AnimationCurve AnimationCurve::Linear(float pTime0, float pValue0, float pTime1, float pValue1) {
    float span = pTime1 - pTime0;
    // Two keys at the same time have no slope; 0 avoids dividing by zero.
    float slope = span != 0 ? (pValue1 - pValue0) / span : 0;
    return AnimationCurve({{pTime0, pValue0, slope, slope}, {pTime1, pValue1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float pTime0, float pValue0, float pTime1, float pValue1) {
    return AnimationCurve({{pTime0, pValue0, 0, 0}, {pTime1, pValue1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float pValue) { return AnimationCurve({{0, pValue, 0, 0}}); }

void AnimationCurve::AddKey(Keyframe pKey) {
    // Goes in after keys of equal time, the same order the constructor's stable sort gives.
    auto at = std::upper_bound(_keys.begin(), _keys.end(), pKey, EarlierKey);
    _keys.insert(at, pKey);
}

float AnimationCurve::Evaluate(float pTime) const {
    if (_keys.empty()) return 0;
    if (pTime <= _keys.front().time) return _keys.front().value;
    if (pTime >= _keys.back().time) return _keys.back().value;

    // First key after pTime; the one before it starts the segment.
    auto next = std::upper_bound(_keys.begin(), _keys.end(), pTime,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    // The two checks above leave pTime strictly inside the keys, so both neighbours exist. On a
    // key's exact time that key is k0, so a step changes right there.
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    float span = k1.time - k0.time;
    if (span <= 0) return k1.value;
    // Must come before the blend, where an infinite tangent would give infinity or NaN.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

    // From 0 to 10 over one second with flat tangents, s = 0.25 gives h01 = 0.15625 and so 1.5625.
    float s = (pTime - k0.time) / span;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

}  // namespace Engine
