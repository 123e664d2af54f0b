/*
 * Starts the padlock's unlock clip and turns the clip's closing event into
 * UnlockAnimationComplete. The event comes in through OnAnimationEvent by one of two routes,
 * chosen in Awake by where the animator sits.
 */
#include "app/world/LockAnimationController.h"

#include "engine/layout/FieldBinder.h"

namespace Obrin::QELWorld {

void LockAnimationController::DeclareFields(Engine::FieldBinder& pBinder) { pBinder.Bind("_animator", _animator); }

void LockAnimationController::Awake() {
    // A bound animator wins; the one on this object is the fallback.
    if (!_animator) _animator = Engine::Weak<Engine::Animator>(gameObject()->GetComponent<Engine::Animator>());
    // An animator beside this component reaches it as a receiver; one elsewhere by its event.
    Engine::Animator* animator = _animator.Get();
    // Subscribing to an animator on this same object as well would deliver its events twice.
    if (animator && animator->gameObject() != gameObject()) {
        Engine::Weak<LockAnimationController> self(this);
        animator->onEvent().AddListener([self](const std::string& pEvent) {
            if (auto* controller = self.Get()) controller->OnAnimationEvent(pEvent);
        });
    }
}

void LockAnimationController::StartUnlockAnimation() {
    if (auto* animator = _animator.Get()) animator->SetTrigger(UNLOCK_TRIGGER);
}

void LockAnimationController::OnAnimationEvent(const std::string& pEvent) {
    if (pEvent == UNLOCK_COMPLETE_EVENT) OnUnlockAnimationComplete();
}

void LockAnimationController::OnUnlockAnimationComplete() {
    // Hidden before the event is raised, so listeners already find the padlock inactive.
    gameObject()->SetActive(false);
    _unlockAnimationComplete.Invoke();
}

}  // namespace Obrin::QELWorld
