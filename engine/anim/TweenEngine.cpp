#include "engine/anim/TweenEngine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <utility>

#include "engine/anim/TweenCore.h"
#include "engine/core/Time.h"

namespace Engine {

using TweenDetail::Core;
using TweenDetail::SequenceCore;

namespace {

// Keeps the engine from freeing anything while callbacks it runs are on the stack.
class BusyScope {
public:
    explicit BusyScope(int& pBusy) : _busy(pBusy) { ++_busy; }
    ~BusyScope() { --_busy; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int& _busy;
};

// Children die with their sequence, silently: its own OnKill speaks for the whole timeline.
void MarkDead(Core& pCore) {
    pCore.dead = true;
    if (!pCore.isSequence) return;
    for (auto& item : static_cast<SequenceCore&>(pCore).items)
        if (item.tween && !item.tween->dead) MarkDead(*item.tween);
}

bool SameId(const Core& pCore, const void* pKey) {
    return pCore.id == *static_cast<const std::string*>(pKey);
}
bool SameTarget(const Core& pCore, const void* pKey) {
    return pCore.target == pKey;
}
bool AnyTween(const Core&, const void*) {
    return true;
}

float NonNegative(float pSeconds) {
    return std::isfinite(pSeconds) && pSeconds > 0 ? pSeconds : 0;
}

// Whether a top-level value tween without hooks takes a plain step this frame (the start, the
// end and every other tween take Goto itself), and if so where it lands, by the same arithmetic
// as Goto; the progress is not eased yet.
bool TweenEnginePlanStep(const Core& pCore, int64_t pFrame, double pScaled, double pUnscaled,
                         TweenDetail::Step& pStep) {
    using TweenDetail::TIME_EPSILON;
    if (!pCore.eased || !pCore.started || pCore.dead || pCore.nested || pCore.dropped || pCore.paused ||
        pCore.updateHook || pCore.hasCurve || pCore.holdFrame == pFrame)
        return false;
    double delta = pCore.realTime ? pUnscaled : pScaled;
    if (delta <= 0) return false;
    double position = std::min(std::max(pCore.position, 0.0) + delta, pCore.Span());
    if (position < 0 || position < pCore.delay - TIME_EPSILON) return false;
    double t = std::max(0.0, position - pCore.delay);
    if (t < TIME_EPSILON) t = 0;
    double duration = pCore.duration;
    int loops = pCore.loops;
    bool finished = loops < 0 ? duration <= 0 : t >= duration * loops - TIME_EPSILON;
    if (finished) return false;
    // Not finished: the duration is positive.
    double loopAt =
        loops == 1
            ? 0
            : TweenDetail::FloorOfPositive((std::max(0.0, position - pCore.delay) + TIME_EPSILON) / duration);
    if (loops > 0) loopAt = std::min(loopAt, double(loops - 1));
    // The progress from last frame's loop needs no wait for this frame's: the two divisions
    // overlap, and the guess only stands when it was right.
    int guess = pCore.loopSeen;
    float forward = float(std::clamp(t - double(guess) * duration, 0.0, duration) / duration);
    int loop = loopAt >= double(INT_MAX) ? INT_MAX : int(loopAt);
    if (loop != guess) {
        forward = float(std::clamp(t - double(loop) * duration, 0.0, duration) / duration);
        pCore.loopSeen = loop;
    }
    // Chosen without a branch: yoyo tweens of different lengths turn at no pattern.
    uint32_t mask = 0u - (uint32_t(pCore.loopType == LoopType::Yoyo) & uint32_t(loop) & 1u);
    uint32_t chosen =
        (std::bit_cast<uint32_t>(1 - forward) & mask) | (std::bit_cast<uint32_t>(forward) & ~mask);
    pStep.position = position;
    pStep.progress = std::bit_cast<float>(chosen);
    pStep.loop = loop;
    pStep.ease = pCore.ease;
    return true;
}

// Eases every planned step of one ease; all of one kind at a time keeps the branches predictable.
template <Ease E>
void TweenEngineEaseAll(TweenDetail::Step* pSteps, const uint32_t* pOrder, size_t pCount) {
    for (size_t i = 0; i < pCount; ++i) {
        TweenDetail::Step& step = pSteps[pOrder[i]];
        step.progress = EaseFormulas::Evaluate(E, step.progress);
    }
}

using TweenEngineEaser = void (*)(TweenDetail::Step*, const uint32_t*, size_t);

template <size_t... I>
constexpr std::array<TweenEngineEaser, sizeof...(I)> TweenEngineEasers(std::index_sequence<I...>) {
    return {&TweenEngineEaseAll<static_cast<Ease>(I)>...};
}

constexpr auto TWEEN_ENGINE_EASERS = TweenEngineEasers(std::make_index_sequence<EASE_COUNT>());

}  // namespace

TweenEngine::TweenEngine() = default;
TweenEngine::~TweenEngine() = default;

TweenEngine& TweenEngine::Default() {
    static TweenEngine engine;
    return engine;
}

Tween TweenEngine::Add(std::unique_ptr<Core> pCore, float pDuration) {
    pCore->duration = NonNegative(pDuration);
    pCore->holdFrame = Time::frameCount();
    uint32_t slot;
    if (!_freeSlots.empty()) {
        slot = _freeSlots.back();
        _freeSlots.pop_back();
    } else {
        slot = uint32_t(_slots.size());
        _slots.emplace_back();
    }
    pCore->slot = slot;
    _active.push_back(pCore.get());
    _slots[slot].core = std::move(pCore);
    return Tween(this, slot, _slots[slot].generation);
}

Core* TweenEngine::Resolve(uint32_t pSlot, uint32_t pGeneration) const {
    // Whatever a handle does may change how that tween moves: the frame's plan no longer holds.
    ++_touches;
    if (pSlot >= _slots.size()) return nullptr;
    const Slot& slot = _slots[pSlot];
    if (slot.generation != pGeneration || !slot.core || slot.core->dead) return nullptr;
    return slot.core.get();
}

bool TweenEngine::IsLive(const Core& pCore) const {
    return !pCore.dead && !pCore.dropped && !pCore.nested && !pCore.TargetGone();
}

Tween TweenEngine::To(std::function<float()> pGetter, std::function<void(float)> pSetter, float pEnd,
                      float pDuration) {
    return Add(TweenDetail::MakeValue(std::move(pGetter), std::move(pSetter), pEnd), pDuration);
}

Tween TweenEngine::To(std::function<Vec2()> pGetter, std::function<void(Vec2)> pSetter, Vec2 pEnd,
                      float pDuration) {
    return Add(TweenDetail::MakeValue(std::move(pGetter), std::move(pSetter), pEnd), pDuration);
}

Tween TweenEngine::To(std::function<Vec3()> pGetter, std::function<void(Vec3)> pSetter, Vec3 pEnd,
                      float pDuration) {
    return Add(TweenDetail::MakeValue(std::move(pGetter), std::move(pSetter), pEnd), pDuration);
}

Tween TweenEngine::To(std::function<Color()> pGetter, std::function<void(Color)> pSetter, Color pEnd,
                      float pDuration) {
    return Add(TweenDetail::MakeValue(std::move(pGetter), std::move(pSetter), pEnd), pDuration);
}

Tween TweenEngine::ToAngle(std::function<float()> pGetter, std::function<void(float)> pSetter,
                           float pEndDegrees, float pDuration) {
    return Add(TweenDetail::MakeAngle(std::move(pGetter), std::move(pSetter), pEndDegrees), pDuration);
}

Tween TweenEngine::Value(float pFrom, float pTo, float pDuration, std::function<void(float)> pOnValue) {
    return Add(TweenDetail::MakeValue([pFrom] { return pFrom; }, std::move(pOnValue), pTo), pDuration);
}

Tween TweenEngine::Path(std::function<Vec3()> pGetter, std::function<void(Vec3)> pSetter,
                        std::vector<Vec3> pPoints, float pDuration, int pResolution) {
    return Add(TweenDetail::MakePath(std::move(pGetter), std::move(pSetter), std::move(pPoints), pResolution),
               pDuration);
}

Tween TweenEngine::DelayedCall(float pSeconds, std::function<void()> pCallback) {
    return Add(TweenDetail::MakeCall(std::move(pCallback)), pSeconds);
}

TweenSequence TweenEngine::Sequence() {
    Tween tween = Add(std::make_unique<SequenceCore>(), 0);
    return TweenSequence(this, tween._slot, tween._generation);
}

void TweenEngine::Update(float pDeltaTime, float pUnscaledDeltaTime) {
    // A callback that drives the engine again would move its own tween twice in one frame.
    if (_updating) return;
    _updating = true;
    {
        BusyScope busy(_busy);
        int64_t frame = Time::frameCount();
        double scaled = NonNegative(pDeltaTime);
        double unscaled = NonNegative(pUnscaledDeltaTime);
        // Tweens made by callbacks during this pass are appended and wait for the next frame.
        size_t count = _active.size();
        // First, with nothing run, where every plain running value tween lands this frame. Then
        // the frame in order, as if one at a time: a planned step stands while no handle or kill
        // has touched any tween since, as only those change what a tween does next.
        Plan(count, frame, scaled, unscaled);
        uint64_t planned = _touches;
        size_t next = 0;
        for (size_t i = 0; i < count; ++i) {
            Core* core = _active[i];
            const TweenDetail::Step* step = nullptr;
            if (next < _planned && _steps[next].index == i) step = &_steps[next++];
            if (step && _touches == planned && !core->TargetGone()) {
                core->holdFrame = -1;
                core->position = step->position;
                core->ShowEased(step->loop, step->progress);
                // The setter may have given its own tween an OnUpdate, which Goto would run now.
                if (core->updateHook && !core->dead && !core->dropped)
                    TweenDetail::Fire(core->extras->onUpdate);
                if (!core->dead && !core->dropped) {
                    core->completeFired = false;
                } else if (core->dropped) {
                    Settle(core, false);
                }
                continue;
            }
            if (core->dead || core->nested) continue;
            if (core->dropped || core->TargetGone()) {
                core->dropped = true;
                MarkDead(*core);
                _garbage = true;
                continue;
            }
            if (core->paused) continue;
            if (core->holdFrame == frame) continue;
            core->holdFrame = -1;
            double delta = core->realTime ? unscaled : scaled;
            if (delta <= 0 && core->started) continue;
            double from = std::max(core->position, 0.0);
            bool reachedEnd = core->Goto(from + delta);
            if (reachedEnd || core->dropped) Settle(core, reachedEnd);
        }
    }
    _updating = false;
    if (_busy == 0) Collect();
}

void TweenEngine::Plan(size_t pCount, int64_t pFrame, double pScaled, double pUnscaled) {
    if (_steps.size() < pCount) {
        _steps.resize(std::max(pCount, _steps.size() * 2));
        _easeOrder.resize(_steps.size());
    }
    size_t planned = 0;
    std::array<uint32_t, EASE_COUNT + 1> starts{};
    for (size_t i = 0; i < pCount; ++i) {
        TweenDetail::Step& step = _steps[planned];
        if (!TweenEnginePlanStep(*_active[i], pFrame, pScaled, pUnscaled, step)) continue;
        step.index = uint32_t(i);
        ++starts[size_t(step.ease) + 1];
        ++planned;
    }
    _planned = planned;
    for (size_t e = 1; e <= EASE_COUNT; ++e) starts[e] += starts[e - 1];
    std::array<uint32_t, EASE_COUNT> next{};
    std::copy(starts.begin(), starts.end() - 1, next.begin());
    for (size_t j = 0; j < planned; ++j) _easeOrder[next[size_t(_steps[j].ease)]++] = uint32_t(j);
    for (size_t e = 0; e < EASE_COUNT; ++e)
        if (starts[e + 1] > starts[e])
            TWEEN_ENGINE_EASERS[e](_steps.data(), _easeOrder.data() + starts[e], starts[e + 1] - starts[e]);
}

void TweenEngine::Settle(Core* pCore, bool pReachedEnd) {
    if (pReachedEnd) {
        Kill(pCore);
    } else if (pCore->dropped && !pCore->dead) {
        MarkDead(*pCore);
        _garbage = true;
    }
}

void TweenEngine::Kill(Core* pCore) {
    if (pCore->dead) return;
    MarkDead(*pCore);
    _garbage = true;
    if (pCore->dropped) return;
    BusyScope busy(_busy);
    pCore->FireHook(&TweenDetail::Extras::onKill);
}

void TweenEngine::Complete(Core* pCore) {
    if (pCore->dead || pCore->dropped) return;
    BusyScope busy(_busy);
    // An endless tween ends where its current loop ends.
    if (pCore->loops < 0) pCore->loops = pCore->LoopAt(std::max(pCore->position, 0.0)) + 1;
    Settle(pCore, pCore->Goto(pCore->Span()));
}

void TweenEngine::End(Core* pCore, bool pComplete) {
    if (pComplete) {
        Complete(pCore);
        // Completing ends the tween unless a callback killed it first; either way it is over.
        if (!pCore->dead) Kill(pCore);
    } else {
        Kill(pCore);
    }
}

int TweenEngine::EndWhere(Match pMatch, const void* pKey, bool pComplete) {
    ++_touches;
    BusyScope busy(_busy);
    int ended = 0;
    // Tweens made by the callbacks of this call are not part of it.
    size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        Core* core = _active[i];
        if (core->dead || core->nested || !pMatch(*core, pKey)) continue;
        if (core->dropped || core->TargetGone()) {
            core->dropped = true;
            MarkDead(*core);
            _garbage = true;
            continue;
        }
        End(core, pComplete);
        ++ended;
    }
    return ended;
}

int TweenEngine::KillById(const std::string& pId, bool pComplete) {
    // A copy: a callback run by the kill may free the caller's string.
    std::string id = pId;
    return EndWhere(SameId, &id, pComplete);
}

int TweenEngine::KillByTarget(const Trackable* pTarget, bool pComplete) {
    if (!pTarget) return 0;
    return EndWhere(SameTarget, pTarget, pComplete);
}

int TweenEngine::KillAll(bool pComplete) {
    return EndWhere(AnyTween, nullptr, pComplete);
}

bool TweenEngine::IsTweening(const std::string& pId) const {
    return std::any_of(_active.begin(), _active.end(),
                       [&](const Core* core) { return core->id == pId && IsLive(*core); });
}

bool TweenEngine::IsTweening(const Trackable* pTarget) const {
    if (!pTarget) return false;
    return std::any_of(_active.begin(), _active.end(),
                       [&](const Core* core) { return core->target == pTarget && IsLive(*core); });
}

int TweenEngine::ActiveCount() const {
    return int(
        std::count_if(_active.begin(), _active.end(), [&](const Core* core) { return IsLive(*core); }));
}

bool TweenEngine::Place(SequenceCore* pSequence, double pAtTime, const Tween& pTween, bool pMovesJoin) {
    if (pSequence->started || pSequence->position >= 0 || pSequence->dead) return false;
    if (pTween._engine != this) return false;
    Core* child = Resolve(pTween._slot, pTween._generation);
    if (!child || child->parent || child->started || child->position >= 0 || child->dropped) return false;
    // No sequence may end up inside itself.
    for (Core* up = pSequence; up; up = up->parent)
        if (up == child) return false;

    if (child->loops < 0) child->loops = 1;
    child->parent = pSequence;
    child->nested = true;
    _garbage = true;
    double at = std::max(pAtTime, 0.0);
    if (pMovesJoin) pSequence->lastJoinStart = at;
    pSequence->Add({at, child->Span(), child, nullptr});
    return true;
}

void TweenEngine::Collect() {
    if (!_garbage) return;
    _garbage = false;
    std::vector<Core*> doomed;
    size_t kept = 0;
    for (Core* core : _active) {
        // A tween taken into a sequence leaves the list; the sequence frees it.
        if (core->nested) continue;
        if (core->dead) {
            doomed.push_back(core);
        } else {
            _active[kept++] = core;
        }
    }
    _active.resize(kept);
    // Freed only once the list is whole again: a captured object's destructor may call back in.
    BusyScope busy(_busy);
    for (Core* core : doomed) Free(core);
}

void TweenEngine::Free(Core* pCore) {
    if (pCore->isSequence)
        for (auto& item : static_cast<SequenceCore*>(pCore)->items)
            if (item.tween) Free(item.tween);
    uint32_t index = pCore->slot;
    std::unique_ptr<Core> owned = std::move(_slots[index].core);
    ++_slots[index].generation;
    _freeSlots.push_back(index);
}

}  // namespace Engine
