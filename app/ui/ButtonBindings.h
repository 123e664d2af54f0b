#pragma once
// A screen's buttons and the member functions their clicks call: bound together when the screen
// opens and unbound when it closes, so that a closed screen's handlers never run.
#include <vector>

#include "engine/core/Weak.h"
#include "engine/ui/Button.h"

namespace Obrin::QELWorld {

template <class Owner>
struct ButtonBinding {
    Engine::Weak<Engine::Button>* button;
    void (Owner::*handler)();
    int listener = 0;
};

// Attaches every handler to its button's click (detaching earlier ones first); buttons the
// layout lacks are skipped.
template <class Owner>
void BindButtons(Owner* pOwner, std::vector<ButtonBinding<Owner>>& pBindings) {
    UnbindButtons(pBindings);
    for (ButtonBinding<Owner>& binding : pBindings) {
        Engine::Button* button = binding.button->Get();
        if (!button) continue;
        auto handler = binding.handler;
        binding.listener = button->onClick().AddListener([pOwner, handler] { (pOwner->*handler)(); });
    }
}

template <class Owner>
void UnbindButtons(std::vector<ButtonBinding<Owner>>& pBindings) {
    for (ButtonBinding<Owner>& binding : pBindings) {
        if (Engine::Button* button = binding.button->Get(); button && binding.listener)
            button->onClick().RemoveListener(binding.listener);
        binding.listener = 0;
    }
}

}  // namespace Obrin::QELWorld
