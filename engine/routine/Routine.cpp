/*
 * Links coroutine frames into a chain and parks the innermost one on a wait. Awaiting a Routine
 * stores the outer frame as its continuation and moves the shared state's leaf inward; finishing
 * moves the leaf back out. Awaiting a RoutineWait hands its Wait to that same state, which the
 * runner polls before it resumes the leaf.
 */
#include "engine/routine/Routine.h"

#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"

namespace Engine {

using RoutineDetail::Wait;
using RoutineDetail::WaitKind;

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle pFinished) noexcept {
    promise_type& promise = pFinished.promise();
    // With no continuation, or after a recorded failure, the noop handle returns control to
    // whoever called resume, so the outer routines stay suspended.
    if (promise.continuation && !(promise.state && promise.state->failed)) {
        if (promise.state) promise.state->leaf = promise.continuation;
        return promise.continuation;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() noexcept {
    try {
        // Rethrown only to learn the exception's type; the handlers keep it from reaching the
        // caller of resume.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine threw: ") + e.what());
    } catch (...) {
        Log::Error("Routine threw");
    }
    if (state) state->failed = true;
}

Routine& Routine::operator=(Routine&& pOther) noexcept {
    if (this != &pOther) {
        if (_handle) _handle.destroy();
        _handle = pOther.Release();
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) _handle.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle pAwaiting) noexcept {
    promise_type& inner = _handle.promise();
    // The whole chain shares one state, so there is a single wait and a single leaf however deep
    // the nesting.
    inner.state = pAwaiting.promise().state;
    inner.continuation = pAwaiting;
    if (inner.state) inner.state->leaf = _handle;
    return _handle;
}

bool RoutineWait::await_ready() {
    switch (_wait.kind) {
        case WaitKind::Condition:
            return !_wait.condition || _wait.condition();
        case WaitKind::Request:
            return !_wait.request || _wait.request->IsDone();
        default:
            return false;
    }
}

void RoutineWait::await_suspend(Routine::Handle pRoutine) {
    RoutineDetail::State* state = pRoutine.promise().state;
    if (!state) return;
    // Stamped when awaited, not when created, so a wait object made earlier still counts from
    // here.
    _wait.frame = Time::frameCount();
    state->wait = std::move(_wait);
}

namespace {

RoutineWait Seconds(WaitKind pKind, float pSeconds) {
    Wait wait;
    wait.kind = pKind;
    // NaN, infinite and negative durations become 0, which still waits for a later frame.
    wait.remaining = std::isfinite(pSeconds) && pSeconds > 0 ? pSeconds : 0;
    return RoutineWait(std::move(wait));
}

}  // namespace

RoutineWait NextFrame() {
    Wait wait;
    wait.kind = WaitKind::Frame;
    return RoutineWait(std::move(wait));
}

RoutineWait WaitSeconds(float pSeconds) {
    return Seconds(WaitKind::ScaledSeconds, pSeconds);
}

RoutineWait WaitRealSeconds(float pSeconds) {
    return Seconds(WaitKind::RealSeconds, pSeconds);
}

RoutineWait WaitUntil(std::function<bool()> pCondition) {
    Wait wait;
    wait.kind = WaitKind::Condition;
    wait.condition = std::move(pCondition);
    return RoutineWait(std::move(wait));
}

RoutineWait WaitFor(std::shared_ptr<WebRequest> pRequest) {
    Wait wait;
    wait.kind = WaitKind::Request;
    wait.request = std::move(pRequest);
    return RoutineWait(std::move(wait));
}

}  // namespace Engine
