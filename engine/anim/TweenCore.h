#pragma once
// Inside the tween engine: the state every tween shares and the one way it moves, Goto. A tween's
// position is its own time since it began, delay included; a top-level tween advances it by the
// frame's delta, a sequence sets it from the sequence's own timeline.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/EaseFormulas.h"
#include "engine/anim/Tween.h"
#include "engine/core/Math.h"

namespace Engine::TweenDetail {

// Float rounding of summed frame times must not cost a whole extra frame at the end.
constexpr double TIME_EPSILON = 1e-5;
// Position of a tween that has not been reached yet.
constexpr double BEFORE_START = -1;

void Fire(Tween::Callback& pCallback);

// std::floor of a quotient that is at least zero, without the library call in the common case.
inline double FloorOfPositive(double pQuotient) {
    return pQuotient < 0x1p62 ? double(int64_t(pQuotient)) : std::floor(pQuotient);
}

// What most tweens never use, kept out of the memory the frame walks through.
struct Extras {
    std::unique_ptr<AnimationCurve> curve;
    Tween::Callback onStart, onUpdate, onComplete, onKill;
};

// The fields a running tween reads every frame come first, next to each other.
struct Core {
    virtual ~Core() = default;

    // Delay plus every loop; infinite for endless loops.
    double Span() const {
        if (loops < 0) return duration > 0 ? std::numeric_limits<double>::infinity() : delay;
        return delay + duration * loops;
    }
    bool TargetGone() const { return target && targetLife.expired(); }
    float EaseAt(float pT) const { return hasCurve ? CurveAt(pT) : EaseFormulas::Evaluate(ease, pT); }
    float CurveAt(float pT) const;
    int LoopAt(double pPosition) const {
        // A single loop is loop 0 wherever it is: no need to divide.
        if (duration <= 0 || loops == 1) return 0;
        double loop = FloorOfPositive((std::max(0.0, pPosition - delay) + TIME_EPSILON) / duration);
        if (loops > 0) loop = std::min(loop, double(loops - 1));
        return loop >= double(INT_MAX) ? INT_MAX : int(loop);
    }
    Extras& More() {
        if (!extras) extras = std::make_unique<Extras>();
        return *extras;
    }
    void FireHook(Tween::Callback Extras::*pHook) {
        if (extras) Fire((*extras).*pHook);
    }

    // Moves to pPosition (negative: not reached). Returns true when the end has been reached
    // and the tween is still alive.
    virtual bool Goto(double pPosition);

    // Reads the start value; called once, when the delay has passed.
    virtual void Begin() {}
    // Shows loop pLoop at pLocal seconds into it.
    virtual void Apply(int pLoop, double pLocal) = 0;
    // Reached the end, just before OnComplete.
    virtual void Finish() {}
    // Moved back before its start by a sequence: show the start again, without callbacks.
    virtual void Rewind() { Apply(0, 0); }
    void Show(int pLoop, double pLocal) { Apply(pLoop, pLocal); }
    // Value tweens only: shows loop pLoop at eased progress pK.
    virtual void ShowEased(int /*pLoop*/, float /*pK*/) {}

    // ---- read by every frame ----
    double position = BEFORE_START;
    double delay = 0;
    double duration = 0;
    // The frame in which the tween was made: that frame's time had passed before it existed, so
    // it first moves in the next one.
    int64_t holdFrame = -1;
    const Trackable* target = nullptr;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool realTime = false;
    bool paused = false;
    bool started = false;
    bool completeFired = false;
    bool dead = false;
    // Its target is gone: it never runs again and no callback runs.
    bool dropped = false;
    // An OnUpdate has been set at some time (it may have been cleared since).
    bool updateHook = false;
    // The ease is the curve in extras.
    bool hasCurve = false;
    // Taken into a sequence (parent is set).
    bool nested = false;
    // A value tween: Apply is ShowEased of the eased progress.
    bool eased = false;
    // The loop the frame's plan last found: its guess for the next frame, right or wrong.
    mutable int loopSeen = 0;

    // ---- read when the tween starts, ends or is looked up ----
    Core* parent = nullptr;
    uint32_t slot = 0;
    bool relative = false;
    bool isSequence = false;
    std::weak_ptr<void> targetLife;
    std::unique_ptr<Extras> extras;
    // Kept here, not in extras: an id alone is common and short enough to need no allocation.
    std::string id;
};

// The one way a tween moves. Self names the tween's own type, so that a value tween's frame runs
// without a virtual call; Self::Show is its
// Apply, called directly.
template <class Self>
bool GotoAs(Self& pTween, double pPosition) {
    if (pTween.dead || pTween.dropped) return false;
    if (pTween.TargetGone()) {
        pTween.dropped = true;
        return false;
    }
    pPosition = std::min(pPosition, pTween.Span());

    // The delay gets the same rounding allowance as the end: summed frame times fall just short.
    if (pPosition < 0 || pPosition < pTween.delay - TIME_EPSILON) {
        bool wasShown =
            pTween.started && pTween.position >= 0 && pTween.position >= pTween.delay - TIME_EPSILON;
        pTween.position = pPosition;
        pTween.completeFired = false;
        if (wasShown) pTween.Rewind();
        return false;
    }

    if (!pTween.started) {
        pTween.started = true;
        pTween.Begin();
        pTween.FireHook(&Extras::onStart);
        if (pTween.dead || pTween.dropped) return false;
    }
    pTween.position = pPosition;
    // Just past the delay by rounding is the very start.
    double t = std::max(0.0, pPosition - pTween.delay);
    if (t < TIME_EPSILON) t = 0;
    bool finished =
        pTween.loops < 0 ? pTween.duration <= 0 : t >= pTween.duration * pTween.loops - TIME_EPSILON;
    int loop = std::max(pTween.loops, 1) - 1;
    double local = pTween.duration;
    if (!finished) {
        loop = pTween.LoopAt(pPosition);
        local = std::clamp(t - double(loop) * pTween.duration, 0.0, pTween.duration);
    }
    pTween.Show(loop, local);
    if (pTween.dead || pTween.dropped) return false;
    if (pTween.updateHook) {
        Fire(pTween.extras->onUpdate);
        if (pTween.dead || pTween.dropped) return false;
    }

    if (!finished) {
        pTween.completeFired = false;
        return false;
    }
    if (!pTween.completeFired) {
        pTween.completeFired = true;
        pTween.Finish();
        if (pTween.dead || pTween.dropped) return false;
        pTween.FireHook(&Extras::onComplete);
    }
    return !pTween.dead && !pTween.dropped;
}

// One tween's move in the coming frame, worked out ahead.
struct Step {
    double position = 0;
    uint32_t index = 0;  // place in the engine's list
    int loop = 0;
    // Progress through the loop, eased once the plan is complete.
    float progress = 0;
    Ease ease = Ease::Linear;
};

struct SequenceItem {
    double start = 0;
    double span = 0;  // 0 for a callback
    Core* tween = nullptr;
    Tween::Callback callback;
};

struct SequenceCore final : Core {
    SequenceCore() {
        isSequence = true;
        ease = Ease::Linear;
    }
    void Apply(int pLoop, double pLocal) override;

    void Add(SequenceItem pItem);
    // Moves the timeline from pFrom to pTo, in time order, running the callbacks passed.
    void Drive(double pFrom, double pTo, bool pFromInclusive, bool pCallbacks);
    // Every child back before its start, latest first, so each shows its start value again.
    void Rewind() override;
    double TimelineAt(int pLoop, double pLocal) const;
    double PassEnd(int pLoop) const { return Backward(pLoop) ? 0 : duration; }
    bool Backward(int pLoop) const { return loopType == LoopType::Yoyo && (pLoop & 1); }

    std::vector<SequenceItem> items;
    double lastJoinStart = 0;
    // Where the timeline was last shown; lastLoop -1 until the first pass begins.
    int lastLoop = -1;
    double lastTimeline = 0;
};

std::unique_ptr<Core> MakeValue(std::function<float()> pGetter, std::function<void(float)> pSetter,
                                float pEnd);
std::unique_ptr<Core> MakeValue(std::function<Vec2()> pGetter, std::function<void(Vec2)> pSetter, Vec2 pEnd);
std::unique_ptr<Core> MakeValue(std::function<Vec3()> pGetter, std::function<void(Vec3)> pSetter, Vec3 pEnd);
std::unique_ptr<Core> MakeValue(std::function<Color()> pGetter, std::function<void(Color)> pSetter,
                                Color pEnd);
// A float angle in degrees that turns the shortest way round to pEnd.
std::unique_ptr<Core> MakeAngle(std::function<float()> pGetter, std::function<void(float)> pSetter,
                                float pEnd);
std::unique_ptr<Core> MakePath(std::function<Vec3()> pGetter, std::function<void(Vec3)> pSetter,
                               std::vector<Vec3> pPoints, int pResolution);
std::unique_ptr<Core> MakeCall(Tween::Callback pCallback);

}  // namespace Engine::TweenDetail
