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
    _hooks.push_back({id, pPhase, std::move(pHook)});
    return id;
}

void AppLoop::RemoveHook(int pId) {
    _hooks.erase(std::remove_if(_hooks.begin(), _hooks.end(), [&](const Entry& e) { return e.id == pId; }),
                 _hooks.end());
}

void AppLoop::RunPhase(FramePhase pPhase) {
    // Index loop over a stable copy of ids: a hook may add or remove hooks.
    std::vector<int> ids;
    for (auto& e : _hooks)
        if (e.phase == pPhase) ids.push_back(e.id);
    for (int id : ids) {
        auto it = std::find_if(_hooks.begin(), _hooks.end(), [&](const Entry& e) { return e.id == id; });
        if (it == _hooks.end()) continue;
        Hook hook = it->hook;  // the hook may remove itself
        hook();
    }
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
    world.RunLateUpdate();
    RunPhase(FramePhase::LateUpdate);
    RunPhase(FramePhase::Audio);
    RunPhase(FramePhase::Layout);
    RunPhase(FramePhase::Render);
    world.EndOfFrame();
    RunPhase(FramePhase::EndOfFrame);
}

void AppLoop::Reset() {
    _hooks.clear();
    _fixedStep = 0;
    _quit = false;
    _exitCode = 0;
}

}  // namespace Engine
