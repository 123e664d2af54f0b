#pragma once
// Routines: C++20 coroutines that wait across frames, run by a RoutineRunner.
//
//     Engine::Routine Blink(Engine::GameObject* pObject) {
//         for (int i = 0; i < 3; ++i) {
//             pObject->SetActive(!pObject->activeSelf());
//             co_await Engine::WaitSeconds(0.5f);
//         }
//     }
//     RoutineRunner::Default().Start(this, Blink(gameObject()));
//
// A routine may co_await another Routine: the inner one runs at once and the outer one carries
// on when it ends. Write routines as functions or member functions taking their inputs by value
// or pointer; a capturing lambda that is itself the coroutine loses its captures when the lambda
// object goes away.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace Engine {

class WebRequest;

namespace RoutineDetail {

enum class WaitKind : uint8_t { None, Frame, ScaledSeconds, RealSeconds, Condition, Request };

struct Wait {
    WaitKind kind = WaitKind::None;
    // The frame the wait began in; time and frames count from the next one.
    int64_t frame = 0;
    double remaining = 0;
    std::function<bool()> condition;
    std::shared_ptr<WebRequest> request;
};

// Shared by a started routine and every routine it is awaiting.
struct State {
    // The innermost routine: the one to resume.
    std::coroutine_handle<> leaf;
    Wait wait;
    // A routine threw; the whole chain ends without resuming.
    bool failed = false;
};

}  // namespace RoutineDetail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle pFinished) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        // Nothing runs until the routine is started or awaited.
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        // Logged; the routine (with every routine awaiting it) ends.
        void unhandled_exception() noexcept;

        RoutineDetail::State* state = nullptr;
        std::coroutine_handle<> continuation;
    };

    Routine() = default;
    Routine(Routine&& pOther) noexcept : _handle(pOther.Release()) {}
    Routine& operator=(Routine&& pOther) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return bool(_handle); }
    bool Done() const { return !_handle || _handle.done(); }
    // Gives up ownership of the coroutine frame.
    Handle Release() noexcept {
        Handle handle = _handle;
        _handle = nullptr;
        return handle;
    }

    // Awaited inside another routine: runs this one to its end first.
    bool await_ready() const noexcept { return Done(); }
    std::coroutine_handle<> await_suspend(Handle pAwaiting) noexcept;
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle pHandle) : _handle(pHandle) {}
    Handle _handle;
};

// What a routine waits for; made by the functions below and used with co_await.
class RoutineWait {
public:
    explicit RoutineWait(RoutineDetail::Wait pWait) : _wait(std::move(pWait)) {}

    // A condition already true or a request already done does not wait at all.
    bool await_ready();
    void await_suspend(Routine::Handle pRoutine);
    void await_resume() const noexcept {}

private:
    RoutineDetail::Wait _wait;
};

// Until the next frame's routine update.
RoutineWait NextFrame();
// Game time: stretched or stopped by the time scale.
RoutineWait WaitSeconds(float pSeconds);
// Real time: unaffected by the time scale.
RoutineWait WaitRealSeconds(float pSeconds);
// Checked once per frame until it returns true.
RoutineWait WaitUntil(std::function<bool()> pCondition);
// Until the request is done (success, failure, time-out or abort); a null request does not wait.
RoutineWait WaitFor(std::shared_ptr<WebRequest> pRequest);

}  // namespace Engine
