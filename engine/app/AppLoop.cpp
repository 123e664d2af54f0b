/*
 * Keeps the hooks of each phase and runs a frame by starting the clock, then alternating phases
 * with the world's own updates. Removal has two steps, clearing the id and later erasing the
 * entry, so that a phase in progress never loses an entry it may be running.
 */
#include "engine/app/AppLoop.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Engine {

AppLoop& AppLoop::Instance() {
    static AppLoop loop;
    return loop;
}

int AppLoop::AddHook(FramePhase pPhase, Hook pHook) {
    int id = _nextId++;
    _hooks[static_cast<size_t>(pPhase)].push_back(std::make_unique<Entry>(Entry{id, std::move(pHook)}));
    return id;
}

void AppLoop::RemoveHook(int pId) {
    // Ids start at 1, and 0 marks a removed entry, so 0 must not be looked up.
    if (pId <= 0) return;
    for (auto& phase : _hooks)
        for (auto& entry : phase)
            if (entry->id == pId) {
                entry->id = 0;
                // A running hook (perhaps this one) must outlive its call: dropped after the phase.
                if (_running > 0)
                    _removedWhileRunning = true;
                else
                    DropRemoved();
                return;
            }
}

void AppLoop::DropRemoved() {
    for (auto& phase : _hooks) std::erase_if(phase, [](const std::unique_ptr<Entry>& e) { return e->id == 0; });
    _removedWhileRunning = false;
}

void AppLoop::RunPhase(FramePhase pPhase) {
    auto& phase = _hooks[static_cast<size_t>(pPhase)];
    // A count and not a flag: if a hook runs a phase itself, the inner one must not erase entries
    // while the outer one still walks them.
    ++_running;
    // Hooks added while the phase runs wait for the next frame; removed ones are skipped.
    size_t count = phase.size();
    for (size_t i = 0; i < count && i < phase.size(); ++i) {
        Entry* entry = phase[i].get();
        if (entry->id != 0 && entry->hook) entry->hook();
    }
    --_running;
    if (_running == 0 && _removedWhileRunning) DropRemoved();
}

void AppLoop::Step(float pUnscaledDelta) {
    Time::BeginFrame(_fixedStep > 0 ? _fixedStep : pUnscaledDelta);
    World& world = World::Instance();
    RunPhase(FramePhase::Input);
    RunPhase(FramePhase::Network);
    world.RunUpdate();
    RunPhase(FramePhase::Update);
    RunPhase(FramePhase::Routines);
    RunPhase(FramePhase::Tweens);
    // Comes after routines and tweens, so late updates see the values those set in this frame.
    world.RunLateUpdate();
    RunPhase(FramePhase::LateUpdate);
    RunPhase(FramePhase::Audio);
    RunPhase(FramePhase::Layout);
    RunPhase(FramePhase::Render);
    world.EndOfFrame();
    RunPhase(FramePhase::EndOfFrame);
}

// The id counter is left alone, so an id from before the reset cannot remove a hook added after
// it.
void AppLoop::Reset() {
    if (_running > 0) {
        for (auto& phase : _hooks)
            for (auto& entry : phase) entry->id = 0;
        _removedWhileRunning = true;
    } else {
        for (auto& phase : _hooks) phase.clear();
    }
    _fixedStep = 0;
    _quit = false;
    _exitCode = 0;
}

}  // namespace Engine
