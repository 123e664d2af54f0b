// The handle side of tweens and sequences: each call finds its tween and changes it, or does
// nothing once the tween is gone.
#include "engine/anim/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/TweenCore.h"
#include "engine/anim/TweenEngine.h"
#include "engine/core/Weak.h"

namespace Engine {

using TweenDetail::Core;
using TweenDetail::SequenceCore;

// A default-made handle has no engine and resolves to null, just like one whose tween is gone, so
// callers have to test the result.
Core* Tween::Resolve() const {
    return _engine ? _engine->Resolve(_slot, _generation) : nullptr;
}

Tween& Tween::SetEase(Ease pEase) {
    if (Core* core = Resolve()) {
        core->ease = pEase;
        // Drops any curve set earlier, so the last SetEase call wins.
        core->hasCurve = false;
        if (core->extras) core->extras->curve.reset();
    }
    return *this;
}

// Keeps its own copy, so the caller's curve need not outlive the call. An empty curve goes back to
// the named ease, which is still in core->ease because a curve never overwrites it.
Tween& Tween::SetEase(const AnimationCurve& pCurve) {
    if (Core* core = Resolve()) {
        if (pCurve.Empty()) {
            if (core->extras) core->extras->curve.reset();
        } else {
            core->More().curve = std::make_unique<AnimationCurve>(pCurve);
        }
        core->hasCurve = !pCurve.Empty();
    }
    return *this;
}

// Negative, infinite and NaN delays are stored as 0.
Tween& Tween::SetDelay(float pSeconds) {
    Core* core = Resolve();
    // Inside a sequence the timeline has already been laid out with the old span.
    if (core && !core->started && !core->parent)
        core->delay = std::isfinite(pSeconds) && pSeconds > 0 ? pSeconds : 0;
    return *this;
}

Tween& Tween::SetId(std::string pId) {
    if (Core* core = Resolve()) core->id = std::move(pId);
    return *this;
}

Tween& Tween::SetTarget(const Trackable* pTarget) {
    if (Core* core = Resolve()) {
        // Pointer and life token are replaced together so that the token belongs to the object
        // pointed to; null clears both.
        core->target = pTarget;
        core->targetLife = pTarget ? pTarget->LifeToken() : std::weak_ptr<void>();
    }
    return *this;
}

Tween& Tween::SetUpdate(bool pRealTime) {
    if (Core* core = Resolve()) core->realTime = pRealTime;
    return *this;
}

Tween& Tween::SetLoops(int pCount, LoopType pType) {
    Core* core = Resolve();
    if (!core || core->parent) return *this;
    // Every negative count is stored as -1 and 0 becomes 1: -5 gives -1, 0 gives 1, 3 stays 3.
    core->loops = pCount < 0 ? -1 : std::max(pCount, 1);
    core->loopType = pType;
    return *this;
}

Tween& Tween::SetRelative(bool pRelative) {
    Core* core = Resolve();
    if (core && !core->started) core->relative = pRelative;
    return *this;
}

Tween& Tween::OnStart(Callback pCallback) {
    if (Core* core = Resolve()) core->More().onStart = std::move(pCallback);
    return *this;
}

Tween& Tween::OnUpdate(Callback pCallback) {
    if (Core* core = Resolve()) {
        core->More().onUpdate = std::move(pCallback);
        core->updateHook = true;
    }
    return *this;
}

Tween& Tween::OnComplete(Callback pCallback) {
    if (Core* core = Resolve()) core->More().onComplete = std::move(pCallback);
    return *this;
}

Tween& Tween::OnKill(Callback pCallback) {
    if (Core* core = Resolve()) core->More().onKill = std::move(pCallback);
    return *this;
}

Tween& Tween::Pause() {
    if (Core* core = Resolve()) core->paused = true;
    return *this;
}

Tween& Tween::Play() {
    if (Core* core = Resolve()) core->paused = false;
    return *this;
}

bool Tween::IsPlaying() const {
    Core* core = Resolve();
    // IsActive is false for a null core, so this test also guards the climb below. Only the
    // outermost sequence's pause flag counts; a child's own is ignored.
    if (!IsActive()) return false;
    while (core->parent) core = core->parent;
    return !core->paused;
}

// Climbs from the tween through every enclosing sequence: one that is dead, dropped or has lost
// its target makes the tween inactive too. For a null core the loop does not run and the last line
// returns false.
bool Tween::IsActive() const {
    Core* core = Resolve();
    for (Core* up = core; up; up = up->parent)
        if (up->dead || up->dropped || up->TargetGone()) return false;
    return core != nullptr;
}

// A tween inside a sequence is left alone, as the sequence drives it; kill the sequence instead.
void Tween::Kill(bool pComplete) {
    Core* core = Resolve();
    if (core && !core->parent) _engine->End(core, pComplete);
}

void Tween::Complete() {
    Kill(true);
}

// The position counts the delay as well, so it is subtracted and the result held at 0 while the
// delay runs. With delay 1, duration 2 and position 6, 5 seconds have been played; if LoopAt
// reports loop 2, the time within the loop is 5 - 4 = 1.
float Tween::Elapsed(bool pIncludeLoops) const {
    Core* core = Resolve();
    if (!core) return 0;
    double t = std::max(0.0, core->position - core->delay);
    if (!pIncludeLoops && core->duration > 0) t -= double(core->LoopAt(core->position)) * core->duration;
    return float(std::max(0.0, t));
}

float Tween::Duration(bool pIncludeLoops) const {
    Core* core = Resolve();
    if (!core) return 0;
    if (!pIncludeLoops) return float(core->duration);
    // An endless tween of zero length reports 0, not infinity.
    if (core->loops < 0) return core->duration > 0 ? std::numeric_limits<float>::infinity() : 0;
    return float(core->duration * core->loops);
}

// ---- TweenSequence ----

TweenSequence& TweenSequence::Place(double pAtTime, Tween pTween, bool pMovesJoin) {
    Core* core = Resolve();
    // The isSequence test has to come before the cast, which is unchecked. pMovesJoin is true for
    // Append and Join but false for Insert, so an inserted tween does not change where the next
    // Join starts.
    if (core && core->isSequence)
        _engine->Place(static_cast<SequenceCore*>(core), pAtTime, pTween, pMovesJoin);
    return *this;
}

TweenSequence& TweenSequence::Append(Tween pTween) {
    Core* core = Resolve();
    return core ? Place(core->duration, pTween, true) : *this;
}

// AppendInterval does not touch lastJoinStart, so a Join after an interval still lines up with the
// tween before it.
TweenSequence& TweenSequence::Join(Tween pTween) {
    Core* core = Resolve();
    return core ? Place(static_cast<SequenceCore*>(core)->lastJoinStart, pTween, true) : *this;
}

TweenSequence& TweenSequence::Insert(float pAtTime, Tween pTween) {
    return Place(pAtTime, pTween, false);
}

TweenSequence& TweenSequence::AppendInterval(float pSeconds) {
    Core* core = Resolve();
    if (core && !core->started && core->position < 0 && std::isfinite(pSeconds) && pSeconds > 0)
        core->duration += pSeconds;
    return *this;
}

// The time is fixed at the present duration, so intervals appended later do not move the callback.
TweenSequence& TweenSequence::AppendCallback(Callback pCallback) {
    Core* core = Resolve();
    return core ? InsertCallback(float(core->duration), std::move(pCallback)) : *this;
}

TweenSequence& TweenSequence::InsertCallback(float pAtTime, Callback pCallback) {
    Core* core = Resolve();
    // Refuses an empty callback, and any change once the sequence has started or its position has
    // reached 0.
    if (!core || core->started || core->position >= 0 || !pCallback) return *this;
    // Negative and non-finite times put the callback at the very start.
    double at = std::isfinite(pAtTime) ? std::max(0.0, double(pAtTime)) : 0.0;
    static_cast<SequenceCore*>(core)->Add({at, 0, nullptr, std::move(pCallback)});
    return *this;
}

}  // namespace Engine
