#pragma once
// Inside the tween engine: the state every tween shares and the one way it moves, Goto. A tween's
// position is its own time since it began, delay included; a top-level tween advances it by the
// frame's delta, a sequence sets it from the sequence's own timeline.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Tween.h"
#include "engine/core/Math.h"

namespace Engine::TweenDetail {

// Float rounding of summed frame times must not cost a whole extra frame at the end.
constexpr double TIME_EPSILON = 1e-5;
// Position of a tween that has not been reached yet.
constexpr double BEFORE_START = -1;

void Fire(Tween::Callback& pCallback);

struct Core {
    virtual ~Core() = default;

    // Delay plus every loop; infinite for endless loops.
    double Span() const;
    bool TargetGone() const { return target && targetLife.expired(); }
    float EaseAt(float pT) const;
    int LoopAt(double pPosition) const;

    // Moves to pPosition (negative: not reached). Returns true when the end has been reached
    // and the tween is still alive.
    bool Goto(double pPosition);

    // Reads the start value; called once, when the delay has passed.
    virtual void Begin() {}
    // Shows loop pLoop at pLocal seconds into it.
    virtual void Apply(int pLoop, double pLocal) = 0;
    // Reached the end, just before OnComplete.
    virtual void Finish() {}
    // Moved back before its start by a sequence: show the start again, without callbacks.
    virtual void Rewind() { Apply(0, 0); }

    uint32_t slot = 0;
    Core* parent = nullptr;
    std::string id;
    const Trackable* target = nullptr;
    std::weak_ptr<void> targetLife;
    std::unique_ptr<AnimationCurve> curve;
    Tween::Callback onStart, onUpdate, onComplete, onKill;

    double delay = 0;
    double duration = 0;
    double position = BEFORE_START;
    // The frame in which the tween was made: that frame's time had passed before it existed, so
    // it first moves in the next one.
    int64_t holdFrame = -1;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool realTime = false;
    bool relative = false;
    bool paused = false;
    bool started = false;
    bool completeFired = false;
    bool dead = false;
    // Its target is gone: it never runs again and no callback runs.
    bool dropped = false;
    bool isSequence = false;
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

std::unique_ptr<Core> MakeValue(std::function<float()> pGetter, std::function<void(float)> pSetter, float pEnd);
std::unique_ptr<Core> MakeValue(std::function<Vec2()> pGetter, std::function<void(Vec2)> pSetter, Vec2 pEnd);
std::unique_ptr<Core> MakeValue(std::function<Vec3()> pGetter, std::function<void(Vec3)> pSetter, Vec3 pEnd);
std::unique_ptr<Core> MakeValue(std::function<Color()> pGetter, std::function<void(Color)> pSetter, Color pEnd);
// A float angle in degrees that turns the shortest way round to pEnd.
std::unique_ptr<Core> MakeAngle(std::function<float()> pGetter, std::function<void(float)> pSetter,
                                float pEnd);
std::unique_ptr<Core> MakePath(std::function<Vec3()> pGetter, std::function<void(Vec3)> pSetter,
                               std::vector<Vec3> pPoints, int pResolution);
std::unique_ptr<Core> MakeCall(Tween::Callback pCallback);

}  // namespace Engine::TweenDetail
