/*
 * Slides an image in from above and out below, and reports the end of each move through its
 * mediator. Show stores the token and either starts the slide or completes at once; both paths end
 * in OnAnimateInComplete or OnAnimateOutComplete, which send the stored token along. The slide and
 * the pause after it share TWEEN_ID, so one KillById covers both.
 */
#include "app/views/InterstitialOverlay.h"

#include "app/frame/Notifications.h"
#include "app/frame/RDebug.h"
#include "app/frame/Timing.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/core/Props.h"
#include "engine/core/RectLayout.h"
#include "engine/layout/FieldBinder.h"

namespace Obrin::QELWorld {

InterstitialOverlayMediator::InterstitialOverlayMediator(InterstitialOverlay* pOverlay)
    : Mediator("InterstitialOverlayMediator", pOverlay) {}

void InterstitialOverlayMediator::NotifyAnimateInComplete(std::shared_ptr<ViewToken> pToken) {
    SendNotification(Notifications::INTERSTITIAL_ANIMATE_IN_COMPLETE, Mvc::Body(std::move(pToken)));
}

void InterstitialOverlayMediator::NotifyAnimateOutComplete(std::shared_ptr<ViewToken> pToken) {
    SendNotification(Notifications::INTERSTITIAL_ANIMATE_OUT_COMPLETE, Mvc::Body(std::move(pToken)));
}

bool InterstitialOverlay::Configure(const Engine::Props& pProps, std::string*) {
    _debug = pProps.Bool("debug", false);
    return true;
}

void InterstitialOverlay::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_clickBlocker", _clickBlocker);
    pBinder.Bind("_image", _image);
}

void InterstitialOverlay::Awake() {
    Initialize();
    BuildInterface();
}

void InterstitialOverlay::Initialize() { CreateMediator(); }

void InterstitialOverlay::CreateMediator() { _mediator = Mediator::Create<InterstitialOverlayMediator>(this); }

// The overlay starts hidden; Show(true) activates it.
void InterstitialOverlay::BuildInterface() { gameObject()->SetActive(false); }

void InterstitialOverlay::OnDestroy() {
    // The pending completions capture this, so they are cancelled before the object goes.
    KillById(TWEEN_ID);
    if (_mediator) _mediator->RemoveFromFacade();
    _mediator.reset();
}

void InterstitialOverlay::Show(bool pShow, std::shared_ptr<ViewToken> pToken, bool pTween) {
    if (_debug)
        RDebug::LogFormat("{0}, {1}, {2}", nullptr, nullptr,
                          {pShow ? "True" : "False", pToken ? pToken->ToString() : "null", pTween ? "True" : "False"});
    // Stored before the branches, because without a tween the completion sends it at once.
    _viewToken = std::move(pToken);
    if (pShow) {
        gameObject()->SetActive(true);
        if (pTween)
            AnimateIn();
        else
            OnAnimateInComplete();
    } else {
        if (pTween)
            AnimateOut();
        else
            OnAnimateOutComplete();
    }
}

void InterstitialOverlay::AnimateIn() {
    // A slide cut short here doesn't report its end, so only the later Show is answered.
    KillById(TWEEN_ID);
    Engine::GameObject* image = _image.Get();
    // Without an image there is nothing to slide, but the completion is still reported so that a
    // listener isn't left waiting.
    if (!image) {
        OnAnimateInComplete();
        return;
    }
    float h = Engine::RectLayout::Size(image).y;
    // Starts one image height above its place: with a height of 1920 it moves from 1920 to 0, and
    // AnimateOut later moves it from 0 to -1920.
    image->rect().anchoredPosition = {0, h, image->rect().anchoredPosition.z};
    // The report comes after 0.5 + 0.15 = 0.65 seconds.
    Engine::TweenAnchorPosY(image, 0, 0.5f)
        .SetEase(Engine::Ease::InSine)
        .SetId(TWEEN_ID)
        .OnComplete([this] { DelayedCall(0.15f, true, TWEEN_ID, [this] { OnAnimateInComplete(); }, this); });
}

void InterstitialOverlay::AnimateOut() {
    KillById(TWEEN_ID);
    Engine::GameObject* image = _image.Get();
    if (!image) {
        OnAnimateOutComplete();
        return;
    }
    float h = Engine::RectLayout::Size(image).y;
    image->rect().anchoredPosition = {0, 0, image->rect().anchoredPosition.z};
    // With the delay in front, the report comes after 0.5 + 0.5 + 0.15 = 1.15 seconds.
    Engine::TweenAnchorPosY(image, -h, 0.5f)
        .SetEase(Engine::Ease::OutSine)
        .SetDelay(0.5f)
        .SetId(TWEEN_ID)
        .OnComplete([this] { DelayedCall(0.15f, true, TWEEN_ID, [this] { OnAnimateOutComplete(); }, this); });
}

void InterstitialOverlay::OnAnimateInComplete() {
    if (_mediator) _mediator->NotifyAnimateInComplete(_viewToken);
}

void InterstitialOverlay::OnAnimateOutComplete() {
    if (_mediator) _mediator->NotifyAnimateOutComplete(_viewToken);
    // Comes after the notification, so the overlay is still active while that is being sent.
    gameObject()->SetActive(false);
}

}  // namespace Obrin::QELWorld
