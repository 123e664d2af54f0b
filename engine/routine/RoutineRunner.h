#pragma once
// Runs routines: starts them, resumes each once its wait is over (once per frame, in the
// routines phase) and ends them when they finish, are stopped or lose their owner. A routine
// whose owner is gone is destroyed without being resumed again.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine/Routine.h"

namespace Engine {

class Trackable;

class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsValid() const { return _id != 0; }
    bool operator==(const RoutineHandle&) const = default;

private:
    friend class RoutineRunner;
    explicit RoutineHandle(uint64_t pId) : _id(pId) {}
    uint64_t _id = 0;
};

class RoutineRunner {
public:
    RoutineRunner();
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    static RoutineRunner& Default();

    // Runs the routine at once up to its first wait. With an owner it ends when the owner is
    // destroyed; without one it runs to its end. An empty routine gives an invalid handle.
    RoutineHandle Start(const Trackable* pOwner, Routine pRoutine);
    // Once per frame: resumes every routine whose wait is over, in the order they were started.
    // Routines started meanwhile wait for the next frame.
    void Update();

    // A routine that stops itself ends at its next wait. Returns false when it had already ended.
    bool Stop(RoutineHandle pHandle);
    int StopAll(const Trackable* pOwner);
    // Every routine, with an owner or without (scene teardown, tests).
    int StopAll();

    bool IsRunning(RoutineHandle pHandle) const;
    int Count() const;

private:
    struct Task;
    Task* Find(RoutineHandle pHandle) const;
    void Resume(Task* pTask);
    void End(Task* pTask);
    void Sweep();

    std::vector<std::unique_ptr<Task>> _tasks;
    uint64_t _nextId = 1;
    bool _updating = false;
    // Resumes on the stack; finished tasks are only swept away when none is.
    int _depth = 0;
};

}  // namespace Engine
