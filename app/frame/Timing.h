#pragma once
// Timed calls for the app: after a delay in game time or in real time, under an id that can be killed.
#include <functional>
#include <string>

#include "engine/core/Weak.h"

namespace Obrin::QELWorld {

// Calls pCall after pSeconds. Real time ignores the game's time scale. A call bound to pTarget
// is dropped when the target is destroyed first.
void DelayedCall(float pSeconds, bool pRealTime, const std::string& pId, std::function<void()> pCall,
                 const Engine::Trackable* pTarget = nullptr);
// Kills every tween and timed call under that id.
void KillById(const std::string& pId);

}  // namespace Obrin::QELWorld
