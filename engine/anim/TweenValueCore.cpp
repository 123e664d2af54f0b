// The tweens that move a value: plain values, angles, paths, and the delayed call.
#include <cmath>

#include "engine/anim/CatmullRomPath.h"
#include "engine/anim/TweenCore.h"

namespace Engine::TweenDetail {
namespace {

// Colour has no arithmetic of its own; these give every tweened type the same three.
template <class T>
T Plus(T pA, T pB) {
    return pA + pB;
}
template <class T>
T Minus(T pA, T pB) {
    return pA - pB;
}
template <class T>
T Times(T pA, float pK) {
    return pA * pK;
}
// For Color these plain overloads win over the templates, which would need operators that Color
// lacks. Nothing is clamped, so progress outside 0 to 1 can give channels outside the range of the
// two ends.
Color Plus(Color pA, Color pB) {
    return {pA.r + pB.r, pA.g + pB.g, pA.b + pB.b, pA.a + pB.a};
}
Color Minus(Color pA, Color pB) {
    return {pA.r - pB.r, pA.g - pB.g, pA.b - pB.b, pA.a - pB.a};
}
Color Times(Color pA, float pK) {
    return {pA.r * pK, pA.g * pK, pA.b * pK, pA.a * pK};
}

// Progress through loop pLoop at pLocal seconds, eased; a yoyo plays odd loops backwards.
inline float Progress(const Core& pCore, int pLoop, double pLocal) {
    // A tween without length counts as complete, which also avoids dividing by zero.
    float t = pCore.duration > 0 ? float(pLocal / pCore.duration) : 1.0f;
    // Mirrored before easing, so the way back retraces the same curve: 0.5 seconds into an odd
    // loop of 2 seconds, 0.25 becomes 0.75.
    if (pCore.loopType == LoopType::Yoyo && (pLoop & 1)) t = 1 - t;
    return pCore.EaseAt(t);
}

// Begin must run before anything is shown, because it fixes the start and the end. From then on
// Show turns time into eased progress, and ShowEased turns progress into a value for the setter.
template <class T>
struct ValueCore : Core {
    ValueCore(std::function<T()> pGetter, std::function<void(T)> pSetter, T pEnd)
        : setter(std::move(pSetter)), target(pEnd), getter(std::move(pGetter)) {
        // Goes with the ShowEased override below; PathCore has no such override and leaves the
        // flag alone.
        eased = true;
    }

    void Begin() override {
        // Read here and not in the constructor, so the tween sets out from the value the property
        // has when it begins. With a relative target of 5, a start of 10 ends at 15.
        start = getter ? getter() : T{};
        end = relative ? Plus(start, target) : target;
        finish = end;
    }

    bool Goto(double pPosition) override { return GotoAs(*this, pPosition); }
    void Apply(int pLoop, double pLocal) override { Show(pLoop, pLocal); }

    void Show(int pLoop, double pLocal) {
        if (!setter) return;
        // The qualified name skips virtual dispatch, so an override of ShowEased in a derived core
        // would not be reached from here.
        ValueCore::ShowEased(pLoop, Progress(*this, pLoop, pLocal));
    }

    void ShowEased(int pLoop, float pK) override {
        if (!setter) return;
        T change = Minus(end, start);
        if (loopType == LoopType::Incremental) {
            // Each loop carries on where the last one ended: from 10 to 15, halfway through loop
            // 2, this gives 10 + 5 * 2.5 = 22.5. The value finish plays no part in this mode.
            setter(Plus(start, Times(change, float(pLoop) + pK)));
            return;
        }
        // The exact ends, not a rounded sum: a finished tween sits precisely on its value.
        if (pK == 1) {
            setter(finish);
        } else if (pK == 0) {
            setter(start);
        } else {
            setter(Plus(start, Times(change, pK)));
        }
    }

    // What every frame reads first, next to each other.
    std::function<void(T)> setter;
    T target;  // as given: absolute, or an offset when relative
    T start{};
    T end{};
    // Shown at the very end; the same as end but for angles, which land on the angle asked for.
    T finish{};
    // Needed only by Begin, so it stays behind the fields read on each frame.
    std::function<T()> getter;
};

// Turns the short way round by moving end to within half a turn of start, while finish keeps the
// angle asked for.
struct AngleCore final : ValueCore<float> {
    using ValueCore::ValueCore;

    void Begin() override {
        ValueCore::Begin();
        // A relative angle is an offset to be turned in full, so 720 still makes two turns.
        if (relative) return;
        // The remainder keeps the sign of the difference, hence a correction on either side. From
        // 350 to 10 the difference is -340, which becomes 20, so end is 370 and the last value
        // shown is 10. A difference of exactly 180 either way is left as it is.
        float turn = std::fmod(end - start, 360.0f);
        if (turn > 180) turn -= 360;
        if (turn < -180) turn += 360;
        end = start + turn;
        finish = target;
    }
};

struct PathCore final : Core {
    PathCore(std::function<Vec3()> pGetter, std::function<void(Vec3)> pSetter, std::vector<Vec3> pPoints,
             int pResolution)
        : getter(std::move(pGetter)),
          setter(std::move(pSetter)),
          points(std::move(pPoints)),
          resolution(pResolution) {}

    // The curve is built here because its first point is the place where the object stands now.
    // The given points are copied, not moved, so a second Begin can build the curve again from a
    // new start.
    void Begin() override {
        Vec3 start = getter ? getter() : Vec3{};
        std::vector<Vec3> through;
        through.reserve(points.size() + 1);
        through.push_back(start);
        for (Vec3 p : points) {
            // Relative points are all offsets from the start, not from one another: a start at x
            // 10 with offsets 5 and 8 passes through 15 and 18.
            Vec3 at = relative ? start + p : p;
            // A repeated point would only add a segment of length zero.
            if ((at - through.back()).Length() > 1e-6f) through.push_back(at);
        }
        path = CatmullRomPath(std::move(through), resolution);
    }

    bool Goto(double pPosition) override { return GotoAs(*this, pPosition); }
    void Apply(int pLoop, double pLocal) override { Show(pLoop, pLocal); }

    void Show(int pLoop, double pLocal) {
        if (!setter) return;
        Vec3 at = path.Evaluate(Progress(*this, pLoop, pLocal));
        // Each loop shifts the curve by the distance between its ends: if it runs from x 0 to 100,
        // loop 2 is drawn 200 further on. The check keeps back() and front() off an empty vector.
        if (loopType == LoopType::Incremental && !path.Points().empty())
            at = at + (path.Points().back() - path.Points().front()) * float(pLoop);
        setter(at);
    }

    std::function<Vec3()> getter;
    std::function<void(Vec3)> setter;
    std::vector<Vec3> points;
    int resolution;
    CatmullRomPath path;
};

// Has nothing to show on the way; the callback waits for Finish.
struct CallCore final : Core {
    explicit CallCore(Tween::Callback pCallback) : callback(std::move(pCallback)) {}
    void Apply(int, double) override {}
    void Finish() override { Fire(callback); }

    Tween::Callback callback;
};

}  // namespace

// The core types are private to this file, so callers get them as a plain Core. The value type
// picks the overload.
std::unique_ptr<Core> MakeValue(std::function<float()> pGetter, std::function<void(float)> pSetter,
                                float pEnd) {
    return std::make_unique<ValueCore<float>>(std::move(pGetter), std::move(pSetter), pEnd);
}

std::unique_ptr<Core> MakeValue(std::function<Vec2()> pGetter, std::function<void(Vec2)> pSetter, Vec2 pEnd) {
    return std::make_unique<ValueCore<Vec2>>(std::move(pGetter), std::move(pSetter), pEnd);
}

std::unique_ptr<Core> MakeValue(std::function<Vec3()> pGetter, std::function<void(Vec3)> pSetter, Vec3 pEnd) {
    return std::make_unique<ValueCore<Vec3>>(std::move(pGetter), std::move(pSetter), pEnd);
}

std::unique_ptr<Core> MakeValue(std::function<Color()> pGetter, std::function<void(Color)> pSetter,
                                Color pEnd) {
    return std::make_unique<ValueCore<Color>>(std::move(pGetter), std::move(pSetter), pEnd);
}

// Takes the same arguments as the float MakeValue, so only the name tells the two apart.
std::unique_ptr<Core> MakeAngle(std::function<float()> pGetter, std::function<void(float)> pSetter,
                                float pEnd) {
    return std::make_unique<AngleCore>(std::move(pGetter), std::move(pSetter), pEnd);
}

std::unique_ptr<Core> MakePath(std::function<Vec3()> pGetter, std::function<void(Vec3)> pSetter,
                               std::vector<Vec3> pPoints, int pResolution) {
    return std::make_unique<PathCore>(std::move(pGetter), std::move(pSetter), std::move(pPoints),
                                      pResolution);
}

std::unique_ptr<Core> MakeCall(Tween::Callback pCallback) {
    return std::make_unique<CallCore>(std::move(pCallback));
}

}  // namespace Engine::TweenDetail
