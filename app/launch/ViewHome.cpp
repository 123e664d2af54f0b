/*
 * Fades and scales a single logo in and out as the view enters and leaves. ExitStasis puts the
 * logo into its hidden starting pose, AnimateIn brings it to full size and opacity, and AnimateOut
 * fades it away. The tweens share a per-instance id, so each animation first cancels whatever is
 * still running.
 */
#include "app/launch/ViewHome.h"

#include "app/assets/AssetManager.h"
#include "app/frame/Timing.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Opacity.h"

namespace Obrin::QELWorld {

void ViewHome::DeclareFields(Engine::FieldBinder& pBinder) { pBinder.Bind("_logo", _logo); }

std::string ViewHome::TweenId() const {
    // Per instance: a view reloaded over itself must not kill the new instance's fades.
    return "viewHome_" + std::to_string(reinterpret_cast<uintptr_t>(this));
}

void ViewHome::Awake() {
    View::Awake();
    SetInteractionsEnabled(false);
}

void ViewHome::OnDestroy() {
    // The completion callbacks capture this, so the tweens must be gone before the view is.
    KillById(TweenId());
    View::OnDestroy();
}

std::shared_ptr<ViewMediator> ViewHome::CreateMediator() {
    return Mediator::Create<ViewHomeMediator>(CreateMediatorName(), this);
}

void ViewHome::ExitStasis(std::shared_ptr<ViewToken> pToken) {
    AssetManager::Instance().SkinAll(gameObject(), BundleType::None);
    View::ExitStasis(std::move(pToken));
    if (Engine::GameObject* logo = _logo.Get()) {
        Engine::SetOpacity(logo, 0);
        logo->rect().localScale = {0.3f, 0.3f, 0.3f};
    }
    SetInteractionsEnabled(false);
    NotifyViewReady();
}

void ViewHome::AnimateIn() {
    KillById(TweenId());
    Engine::GameObject* logo = _logo.Get();
    if (!logo) {
        // Without a logo there is no tween to report the end, so completion is reported directly.
        OnAnimateInComplete();
        return;
    }
    Engine::TweenOpacity(logo, 1, 0.25f).SetEase(Engine::Ease::OutSine).SetId(TweenId());
    // Only the scale tween carries the callback; both run 0.25, so completion is reported once.
    Engine::TweenScale(logo, {1, 1, 1}, 0.25f)
        .SetEase(Engine::Ease::OutSine)
        .SetId(TweenId())
        .OnComplete([this] { OnAnimateInComplete(); });
}

void ViewHome::AnimateOut() {
    KillById(TweenId());
    SetInteractionsEnabled(false);
    Engine::GameObject* logo = _logo.Get();
    if (!logo) {
        OnAnimateOutComplete();
        return;
    }
    // An entrance cut short by the kill above may have left the logo partly scaled, for instance
    // at 0.6.
    logo->rect().localScale = {1, 1, 1};
    Engine::TweenOpacity(logo, 0, 0.25f)
        .SetEase(Engine::Ease::OutSine)
        .SetId(TweenId())
        .OnComplete([this] { OnAnimateOutComplete(); });
}

void ViewHome::OnNodeSelected(Engine::GameObject*) {}

}  // namespace Obrin::QELWorld
