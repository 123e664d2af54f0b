#pragma once
// The tween engine: owns every tween and moves them once per frame. Tweens made during a frame
// start moving in the next one, so a tween of N fixed steps ends exactly N frames later.
// Callbacks may create, kill or complete tweens (their own included) at any time; a killed
// tween's memory is reclaimed at the end of the next update, never while a callback runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Tween.h"
#include "engine/core/Math.h"

namespace Engine {

namespace TweenDetail {
struct SequenceCore;
struct Step;
}  // namespace TweenDetail

class TweenEngine {
public:
    TweenEngine();
    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    static TweenEngine& Default();

    // Once per frame. Real-time tweens move by pUnscaledDeltaTime, the others by pDeltaTime.
    void Update(float pDeltaTime, float pUnscaledDeltaTime);

    // The start value is read when the tween starts (after its delay).
    Tween To(std::function<float()> pGetter, std::function<void(float)> pSetter, float pEnd, float pDuration);
    Tween To(std::function<Vec2()> pGetter, std::function<void(Vec2)> pSetter, Vec2 pEnd, float pDuration);
    Tween To(std::function<Vec3()> pGetter, std::function<void(Vec3)> pSetter, Vec3 pEnd, float pDuration);
    Tween To(std::function<Color()> pGetter, std::function<void(Color)> pSetter, Color pEnd, float pDuration);
    // An angle in degrees turned the shortest way round to pEndDegrees (at most half a turn).
    Tween ToAngle(std::function<float()> pGetter, std::function<void(float)> pSetter, float pEndDegrees,
                  float pDuration);
    // A plain value from pFrom to pTo, handed to pOnValue at every step.
    Tween Value(float pFrom, float pTo, float pDuration, std::function<void(float)> pOnValue);
    // Along a Catmull-Rom curve from the value read at the start through pPoints, at an even
    // speed. A first point equal to the start value is not visited twice.
    Tween Path(std::function<Vec3()> pGetter, std::function<void(Vec3)> pSetter, std::vector<Vec3> pPoints,
               float pDuration, int pResolution = 10);
    // Calls pCallback once pSeconds have passed (before OnComplete).
    Tween DelayedCall(float pSeconds, std::function<void()> pCallback);
    TweenSequence Sequence();

    // These act on top-level tweens only (a tween inside a sequence follows its sequence) and
    // return how many they ended. pComplete jumps each to its end first (OnComplete runs).
    int KillById(const std::string& pId, bool pComplete = false);
    int KillByTarget(const Trackable* pTarget, bool pComplete = false);
    int CompleteById(const std::string& pId) { return KillById(pId, true); }
    int CompleteByTarget(const Trackable* pTarget) { return KillByTarget(pTarget, true); }
    int KillAll(bool pComplete = false);
    // Paused tweens count; tweens whose target is gone do not.
    bool IsTweening(const std::string& pId) const;
    bool IsTweening(const Trackable* pTarget) const;
    int ActiveCount() const;

private:
    friend class Tween;
    friend class TweenSequence;

    struct Slot {
        std::unique_ptr<TweenDetail::Core> core;
        uint32_t generation = 1;
    };
    using Match = bool (*)(const TweenDetail::Core&, const void*);

    Tween Add(std::unique_ptr<TweenDetail::Core> pCore, float pDuration);
    TweenDetail::Core* Resolve(uint32_t pSlot, uint32_t pGeneration) const;
    bool IsLive(const TweenDetail::Core& pCore) const;
    int EndWhere(Match pMatch, const void* pKey, bool pComplete);
    void End(TweenDetail::Core* pCore, bool pComplete);
    // Ends the tween after Goto reported the end or left it dead or dropped.
    void Settle(TweenDetail::Core* pCore, bool pReachedEnd);
    void Kill(TweenDetail::Core* pCore);
    void Complete(TweenDetail::Core* pCore);
    bool Place(TweenDetail::SequenceCore* pSequence, double pAtTime, const Tween& pTween, bool pMovesJoin);
    // Works out the frame's move of every plain running value tween among the first pCount.
    void Plan(size_t pCount, int64_t pFrame, double pScaled, double pUnscaled);
    void Collect();
    void Free(TweenDetail::Core* pCore);

    std::vector<Slot> _slots;
    std::vector<uint32_t> _freeSlots;
    // Top-level tweens in creation order; ended ones stay until the next collection.
    std::vector<TweenDetail::Core*> _active;
    // The frame's planned moves (the first _planned, in list order) and their places by ease; kept
    // to be reused.
    std::vector<TweenDetail::Step> _steps;
    size_t _planned = 0;
    std::vector<uint32_t> _easeOrder;
    // Counts the calls that may change a tween from outside the frame's own pass.
    mutable uint64_t _touches = 0;
    // Callbacks running in or under the engine; nothing is freed while this is above zero.
    int _busy = 0;
    bool _updating = false;
    bool _garbage = false;
};

}  // namespace Engine
