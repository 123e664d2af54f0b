#pragma once
// A keyframed curve: cubic Hermite between keys, tangents as slopes (value per second).
// Flat before the first key and after the last; a key with an infinite tangent holds its value
// until the next key (a step).
#include <vector>

namespace Engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are sorted by time (keys with equal times keep their order).
    explicit AnimationCurve(std::vector<Keyframe> pKeys);

    // A straight line from (pTime0, pValue0) to (pTime1, pValue1).
    static AnimationCurve Linear(float pTime0, float pValue0, float pTime1, float pValue1);
    // An S-shaped curve with flat ends between the same two points.
    static AnimationCurve EaseInOut(float pTime0, float pValue0, float pTime1, float pValue1);
    static AnimationCurve Constant(float pValue);

    // An empty curve evaluates to 0.
    float Evaluate(float pTime) const;

    void AddKey(Keyframe pKey);
    const std::vector<Keyframe>& Keys() const { return _keys; }
    bool Empty() const { return _keys.empty(); }
    float StartTime() const { return _keys.empty() ? 0 : _keys.front().time; }
    float EndTime() const { return _keys.empty() ? 0 : _keys.back().time; }

private:
    std::vector<Keyframe> _keys;
};

}  // namespace Engine
