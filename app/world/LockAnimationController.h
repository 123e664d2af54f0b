#pragma once
// The padlock over a locked destination: plays its "Unlock" state and reports when that clip
// has ended (the clip raises "OnUnlockAnimationComplete" at its end), hiding itself.
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiEvent.h"

namespace Obrin::QELWorld {

class LockAnimationController : public Engine::Component, public Engine::IAnimationEventReceiver {
public:
    static constexpr const char* UNLOCK_TRIGGER = "Unlock";
    static constexpr const char* UNLOCK_COMPLETE_EVENT = "OnUnlockAnimationComplete";

    void StartUnlockAnimation();
    // Hides the padlock and raises UnlockAnimationComplete.
    void OnUnlockAnimationComplete();
    Engine::UiEvent<>& UnlockAnimationComplete() { return _unlockAnimationComplete; }
    Engine::Animator* GetAnimator() const { return _animator.Get(); }

    void OnAnimationEvent(const std::string& pEvent) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;

private:
    Engine::Weak<Engine::Animator> _animator;
    Engine::UiEvent<> _unlockAnimationComplete;
};

}  // namespace Obrin::QELWorld
