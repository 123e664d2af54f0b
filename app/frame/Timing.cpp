/*
 * Both functions go to the same default tween engine, which is what lets KillById find the calls
 * that DelayedCall registered under an id.
 */
#include "app/frame/Timing.h"

#include "engine/anim/TweenEngine.h"

namespace Obrin::QELWorld {

void DelayedCall(float pSeconds, bool pRealTime, const std::string& pId, std::function<void()> pCall,
                 const Engine::Trackable* pTarget) {
    Engine::TweenEngine::Default()
        .DelayedCall(pSeconds, std::move(pCall))
        .SetUpdate(pRealTime)
        .SetId(pId)
        .SetTarget(pTarget);
}

void KillById(const std::string& pId) {
    Engine::TweenEngine::Default().KillById(pId);
}

}  // namespace Obrin::QELWorld
