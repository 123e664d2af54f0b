/*
 * Dims what lies behind a popup by tweening the alpha of one image. Fade starts from whatever
 * opacity the image has now, and Reset brings the layer back to clear and unmarked so that it can
 * serve another popup. At most one fade should run on the image, so both stop the running tween
 * before they set anything.
 */
#include "app/popups/PopupBlackout.h"

#include <cmath>

#include "app/assets/AssetManager.h"
#include "app/popups/PopupConstants.h"
#include "engine/anim/TweenEngine.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/ui/Image.h"

namespace Obrin::QELWorld {

void PopupBlackout::Awake() {
    Initialize();
    BuildInterface();
}

void PopupBlackout::Initialize() {
    _isFadingOutForRemoval = false;
    _image = Engine::Weak<Engine::Image>(gameObject()->GetComponent<Engine::Image>());
}

void PopupBlackout::BuildInterface() {
    AssetManager::Instance().SkinAll(gameObject(), BundleType::None);
    Reset();
}

void PopupBlackout::OnDestroy() {
    // A tween left running would go on writing to an image that is being destroyed.
    if (Engine::Image* image = _image.Get()) Engine::TweenEngine::Default().KillByTarget(image);
}

void PopupBlackout::SetParent(Engine::GameObject* pParent, bool pKeepWorldPosition) {
    gameObject()->SetParent(pParent, pKeepWorldPosition);
}

void PopupBlackout::PrepForPreload() {
    gameObject()->rect().anchoredPosition.x = -10000;
    Engine::GameObject::MarkChanged();
}

void PopupBlackout::PostPreload() {
    gameObject()->rect().anchoredPosition.x = 0;
    Engine::GameObject::MarkChanged();
}

void PopupBlackout::SetActive(bool pActive) {
    gameObject()->SetActive(pActive);
}

float PopupBlackout::Opacity() const {
    Engine::Image* image = _image.Get();
    return image ? image->color().a : 0;
}

void PopupBlackout::Reset() {
    _isFadingOutForRemoval = false;
    Engine::Image* image = _image.Get();
    if (!image) return;
    Engine::TweenEngine::Default().KillByTarget(image);
    Engine::Color color = image->color();
    color.a = 0;
    image->SetColor(color);
}

void PopupBlackout::Fade(float pOpacity, float pDelay, std::function<void()> pCallback) {
    Engine::Image* image = _image.Get();
    if (!image) {
        // Without an image there is nothing to wait for, so the callback runs inside this call and
        // the caller's sequence still goes on.
        if (pCallback) pCallback();
        return;
    }
    float current = image->color().a;
    Engine::TweenEngine::Default().KillByTarget(image);
    // The time follows the distance: from 0 to 0.5 takes 0.5 * 0.25 = 0.125 seconds, and a fade
    // turned round halfway needs only the way back.
    float duration = std::fabs(pOpacity - current) * PopupConstants::POPUPS_BLACKOUT_DEFAULT_FADE_DURATION;
    Engine::Color end = image->color();
    end.a = pOpacity;
    // Both must be zero: with a delay but no change in opacity, the tween still runs so that the
    // callback waits.
    if (duration <= 0 && pDelay <= 0) {
        // Already there: no time passes.
        image->SetColor(end);
        if (pCallback) pCallback();
        return;
    }
    Engine::Tween fade = Engine::TweenColor(image, end, duration)
                             .SetEase(Engine::Ease::OutSine)
                             .SetDelay(pDelay)
                             .SetUpdate(true);
    if (pCallback) fade.OnComplete(std::move(pCallback));
}

}  // namespace Obrin::QELWorld
