/*
 * Owns the started routines as tasks and drives them from Update. Start takes over the coroutine
 * frame and resumes it at once; after that, Update tests each task's wait and resumes its leaf
 * when the wait is over. Ending a task destroys its frame but leaves the entry in the list, and
 * Sweep erases such entries later, when neither an update nor a resume is in progress. This lets
 * routine code start and stop routines while the list is being walked.
 */
#include "engine/routine/RoutineRunner.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Weak.h"
#include "engine/net/WebRequest.h"

namespace Engine {

using RoutineDetail::Wait;
using RoutineDetail::WaitKind;

namespace {

// Float rounding of summed frame times must not cost a whole extra frame.
constexpr double TIME_EPSILON = 1e-5;

// Subtracts one frame's time, beginning with the frame after the wait began. A wait of 0.5 begun
// in frame 10 with a delta of 0.25 is untouched in frame 10, has 0.25 left in frame 11 and is over
// in frame 12.
bool Counted(Wait& pWait, int64_t pFrame, double pDelta) {
    if (pFrame <= pWait.frame) return false;
    pWait.remaining -= pDelta;
    return pWait.remaining <= TIME_EPSILON;
}

bool IsOver(Wait& pWait, int64_t pFrame) {
    switch (pWait.kind) {
        case WaitKind::None:
            return true;
        case WaitKind::Frame:
            return pFrame > pWait.frame;
        case WaitKind::ScaledSeconds:
            return Counted(pWait, pFrame, Time::deltaTime());
        case WaitKind::RealSeconds:
            return Counted(pWait, pFrame, Time::unscaledDeltaTime());
        case WaitKind::Condition:
            return !pWait.condition || pWait.condition();
        case WaitKind::Request:
            return !pWait.request || pWait.request->IsDone();
    }
    return true;
}

}  // namespace

// A null root marks a task as ended. The owner pointer is only compared, not dereferenced, once
// the task is made; the weak life token tells whether the owner still exists.
struct RoutineRunner::Task {
    uint64_t id = 0;
    Routine::Handle root;
    RoutineDetail::State state;
    std::weak_ptr<void> ownerLife;
    const Trackable* owner = nullptr;
    bool running = false;
    bool stopped = false;

    bool Ended() const { return !root; }
    bool OwnerGone() const { return owner && ownerLife.expired(); }
};

RoutineRunner::RoutineRunner() = default;

RoutineRunner::~RoutineRunner() {
    for (auto& task : _tasks)
        if (task->root) task->root.destroy();
}

RoutineRunner& RoutineRunner::Default() {
    static RoutineRunner runner;
    return runner;
}

RoutineHandle RoutineRunner::Start(const Trackable* pOwner, Routine pRoutine) {
    Routine::Handle root = pRoutine.Release();
    if (!root) return {};
    // A finished coroutine must not be resumed, so its frame is freed here and no task is made.
    if (root.done()) {
        root.destroy();
        return {};
    }
    auto task = std::make_unique<Task>();
    Task* raw = task.get();
    raw->id = _nextId++;
    raw->root = root;
    raw->owner = pOwner;
    if (pOwner) raw->ownerLife = pOwner->LifeToken();
    raw->state.leaf = root;
    // The promise keeps this address, which stays valid when the vector grows because each task is
    // allocated separately.
    root.promise().state = &raw->state;
    _tasks.push_back(std::move(task));

    RoutineHandle handle(raw->id);
    Resume(raw);
    return handle;
}

void RoutineRunner::Resume(Task* pTask) {
    pTask->running = true;
    // Cleared before resuming, so a condition or request held by the old wait is released and the
    // routine can record its next one.
    pTask->state.wait = {};
    ++_depth;
    pTask->state.leaf.resume();
    --_depth;
    pTask->running = false;
    // A stop requested during the resume was only noted by End; it is carried out here, once the
    // frame is suspended.
    if (pTask->root.done() || pTask->state.failed || pTask->stopped) End(pTask);
}

void RoutineRunner::End(Task* pTask) {
    if (pTask->Ended()) return;
    if (pTask->running) {
        // Its frame is on the stack: it ends when it next suspends.
        pTask->stopped = true;
        return;
    }
    Routine::Handle root = pTask->root;
    // Cleared before the frame is destroyed: destructors of its locals may call Stop or StopAll,
    // which must see this task as ended and not destroy it a second time.
    pTask->root = nullptr;
    pTask->state.wait = {};
    // Destroys the awaited inner routines too: they are held by the outer frames.
    root.destroy();
}

void RoutineRunner::Update() {
    if (_updating) return;
    _updating = true;
    int64_t frame = Time::frameCount();
    // Tasks added during the loop land beyond this count, so they wait for the next update.
    // Nothing is erased meanwhile, since Sweep refuses while _updating is set.
    size_t count = _tasks.size();
    for (size_t i = 0; i < count; ++i) {
        Task* task = _tasks[i].get();
        if (task->Ended() || task->running) continue;
        if (task->OwnerGone() || task->stopped) {
            End(task);
            continue;
        }
        bool over = false;
        try {
            over = IsOver(task->state.wait, frame);
        } catch (const std::exception& e) {
            Log::Error(std::string("Routine wait condition threw: ") + e.what());
            End(task);
            continue;
        } catch (...) {
            Log::Error("Routine wait condition threw");
            End(task);
            continue;
        }
        // The condition may have destroyed the owner.
        if (task->OwnerGone()) {
            End(task);
            continue;
        }
        if (over) Resume(task);
    }
    _updating = false;
    Sweep();
}

RoutineRunner::Task* RoutineRunner::Find(RoutineHandle pHandle) const {
    if (!pHandle.IsValid()) return nullptr;
    for (auto& task : _tasks)
        if (task->id == pHandle._id) return task->Ended() ? nullptr : task.get();
    return nullptr;
}

bool RoutineRunner::Stop(RoutineHandle pHandle) {
    Task* task = Find(pHandle);
    if (!task || task->stopped) return false;
    End(task);
    return true;
}

int RoutineRunner::StopAll(const Trackable* pOwner) {
    // A null owner stops nothing, rather than matching every routine that was started without one.
    if (!pOwner) return 0;
    int stopped = 0;
    // By index: destroying a frame may start other routines.
    for (size_t i = 0; i < _tasks.size(); ++i) {
        Task* task = _tasks[i].get();
        if (task->Ended() || task->stopped || task->owner != pOwner) continue;
        End(task);
        ++stopped;
    }
    return stopped;
}

int RoutineRunner::StopAll() {
    int stopped = 0;
    for (size_t i = 0; i < _tasks.size(); ++i) {
        Task* task = _tasks[i].get();
        if (task->Ended() || task->stopped) continue;
        End(task);
        ++stopped;
    }
    Sweep();
    return stopped;
}

bool RoutineRunner::IsRunning(RoutineHandle pHandle) const {
    Task* task = Find(pHandle);
    return task && !task->stopped && !task->OwnerGone();
}

int RoutineRunner::Count() const {
    return int(std::count_if(_tasks.begin(), _tasks.end(), [](const std::unique_ptr<Task>& task) {
        return !task->Ended() && !task->stopped && !task->OwnerGone();
    }));
}

void RoutineRunner::Sweep() {
    // Update walks the list by index and Resume still uses its task after the coroutine returns,
    // so erasing entries during either would leave them with a freed task.
    if (_updating || _depth > 0) return;
    std::erase_if(_tasks, [](const std::unique_ptr<Task>& task) { return task->Ended(); });
}

}  // namespace Engine
