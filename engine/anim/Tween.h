#pragma once
// Handles to tweens. The engine owns every tween; a handle only names one, so it is cheap to copy
// and does nothing (reports inactive) once its tween has finished or been killed. A handle must
// not outlive the engine that made it.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/anim/Ease.h"

namespace Engine {

class AnimationCurve;
class Trackable;
class TweenEngine;
namespace TweenDetail {
struct Core;
}

enum class LoopType : uint8_t {
    Restart,      // every loop starts again from the start value
    Yoyo,         // every other loop runs backwards; an even count ends on the start value
    Incremental,  // every loop carries on from where the last one ended
};

class Tween {
public:
    using Callback = std::function<void()>;

    Tween() = default;

    Tween& SetEase(Ease pEase);
    // The curve is read over its own time span, first key to last, as the tween runs from 0 to 1.
    Tween& SetEase(const AnimationCurve& pCurve);
    // Ignored once the tween has started or has been put into a sequence.
    Tween& SetDelay(float pSeconds);
    Tween& SetId(std::string pId);
    // The tween dies silently with its target: no callback runs once the target is gone.
    Tween& SetTarget(const Trackable* pTarget);
    // Real time: unaffected by the time scale.
    Tween& SetUpdate(bool pRealTime);
    // pCount -1 loops forever; 0 counts as 1. Ignored once the tween is in a sequence.
    Tween& SetLoops(int pCount, LoopType pType = LoopType::Restart);
    // The end value (or every path point) is an offset from the value read at the start.
    // Ignored once the tween has started.
    Tween& SetRelative(bool pRelative = true);

    // OnStart runs once, when the delay has passed and the start value has been read.
    Tween& OnStart(Callback pCallback);
    // After every change of the value.
    Tween& OnUpdate(Callback pCallback);
    // Once, on reaching the end (after the last loop).
    Tween& OnComplete(Callback pCallback);
    // When the tween ends for any reason but the loss of its target, after OnComplete if it completed.
    Tween& OnKill(Callback pCallback);

    Tween& Pause();
    Tween& Play();
    bool IsPlaying() const;
    bool IsActive() const;
    // pComplete: jump to the end first (OnComplete runs).
    void Kill(bool pComplete = false);
    // Jumps to the end, runs OnComplete once and ends the tween. With endless loops it ends where
    // the current loop ends.
    void Complete();

    // Seconds played, delay excluded; without loops, within the current loop.
    float Elapsed(bool pIncludeLoops = true) const;
    // Seconds, delay excluded; infinite for endless loops.
    float Duration(bool pIncludeLoops = true) const;

    explicit operator bool() const { return IsActive(); }
    bool operator==(const Tween&) const = default;

protected:
    Tween(TweenEngine* pEngine, uint32_t pSlot, uint32_t pGeneration)
        : _engine(pEngine), _slot(pSlot), _generation(pGeneration) {}
    TweenDetail::Core* Resolve() const;

    TweenEngine* _engine = nullptr;
    uint32_t _slot = 0;
    uint32_t _generation = 0;

    friend class TweenEngine;
};

// A timeline of tweens and callbacks that plays as one tween. A tween put into a sequence is
// driven by it alone: its own id, pause, kill, time mode and endless loops no longer apply (an
// endless child plays once). Set a tween up before adding it; a tween that has already started,
// or belongs to a sequence, is not added. The timeline can only be changed before it starts.
class TweenSequence : public Tween {
public:
    TweenSequence() = default;

    // At the end of the timeline.
    TweenSequence& Append(Tween pTween);
    // At the start of the last appended or joined tween, running alongside it.
    TweenSequence& Join(Tween pTween);
    TweenSequence& Insert(float pAtTime, Tween pTween);
    TweenSequence& AppendInterval(float pSeconds);
    TweenSequence& AppendCallback(Callback pCallback);
    // Callbacks also run when a yoyo loop plays the timeline backwards past them.
    TweenSequence& InsertCallback(float pAtTime, Callback pCallback);

    // The tween settings again, returning the sequence so that chains keep going.
    TweenSequence& SetEase(Ease pEase) { return Self(Tween::SetEase(pEase)); }
    TweenSequence& SetEase(const AnimationCurve& pCurve) { return Self(Tween::SetEase(pCurve)); }
    TweenSequence& SetDelay(float pSeconds) { return Self(Tween::SetDelay(pSeconds)); }
    TweenSequence& SetId(std::string pId) { return Self(Tween::SetId(std::move(pId))); }
    TweenSequence& SetTarget(const Trackable* pTarget) { return Self(Tween::SetTarget(pTarget)); }
    TweenSequence& SetUpdate(bool pRealTime) { return Self(Tween::SetUpdate(pRealTime)); }
    // Incremental plays as Restart for a sequence.
    TweenSequence& SetLoops(int pCount, LoopType pType = LoopType::Restart) {
        return Self(Tween::SetLoops(pCount, pType));
    }
    TweenSequence& OnStart(Callback pCallback) { return Self(Tween::OnStart(std::move(pCallback))); }
    TweenSequence& OnUpdate(Callback pCallback) { return Self(Tween::OnUpdate(std::move(pCallback))); }
    TweenSequence& OnComplete(Callback pCallback) { return Self(Tween::OnComplete(std::move(pCallback))); }
    TweenSequence& OnKill(Callback pCallback) { return Self(Tween::OnKill(std::move(pCallback))); }
    TweenSequence& Pause() { return Self(Tween::Pause()); }
    TweenSequence& Play() { return Self(Tween::Play()); }

private:
    using Tween::Tween;
    TweenSequence& Self(Tween&) { return *this; }
    TweenSequence& Place(double pAtTime, Tween pTween, bool pMovesEnd);

    friend class TweenEngine;
};

}  // namespace Engine
