/*
 * Holds the splash on screen while the app starts up and the player is signed in, then moves to
 * the next view. The mediator requests initialization once the view has animated in, and on its
 * completion picks one of four sign-in routes, which all end in SignInFinished. Separately, the
 * view times a minimum display period. Whichever of the two finishes last lets TryChangeToNextView
 * through, which leads to the next view or to the forced update popup.
 */
#include "app/launch/ViewSplash.h"

#include "app/api/AuthDataManager.h"
#include "app/api/StoredCredentials.h"
#include "app/config/ForcedUpdateTokenBody.h"
#include "app/frame/ApplicationProxy.h"
#include "app/frame/Notifications.h"
#include "app/frame/Timing.h"
#include "app/frame/PopupToken.h"
#include "app/promo/PromoManager.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/core/Props.h"
#include "engine/core/Settings.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/CanvasGroup.h"
#include "mvc/Facade.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {

// ---- ViewSplash ----

bool ViewSplash::Configure(const Engine::Props& pProps, std::string*) {
    // The setting splash.minDelay wins over the minDelay property, which wins over the value the
    // member already has. A negative result becomes 0: a setting of -1 gives no minimum delay even
    // if the property says 2.
    _minDelay = static_cast<float>(Engine::Settings::Instance().FloatOr("splash.minDelay", pProps.Number("minDelay", _minDelay)));
    if (_minDelay < 0) _minDelay = 0;
    return true;
}

void ViewSplash::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_background", _background);
    pBinder.Bind("_logo", _logo);
    pBinder.Bind("_appleDisclaimer", _appleDisclaimer);
}

void ViewSplash::Initialize() { _minDelayElapsed = false; }

void ViewSplash::OnDestroy() {
    // Cancels what was scheduled under this id, including the minimum delay and the fade, whose
    // callbacks use this view.
    KillById(TWEEN_ID);
    View::OnDestroy();
}

std::shared_ptr<ViewMediator> ViewSplash::CreateMediator() {
    return Mediator::Create<ViewSplashMediator>(CreateMediatorName(), this);
}

void ViewSplash::ExitStasis(std::shared_ptr<ViewToken> pToken) {
    View::ExitStasis(std::move(pToken));
    NotifyViewReady();
    if (auto* disclaimer = _appleDisclaimer.Get()) disclaimer->SetActive(false);
}

void ViewSplash::OnAnimateInComplete() {
    // The minimum period counts from the end of the entrance animation, not from the creation of
    // the view.
    DelayedCall(_minDelay, true, TWEEN_ID, [this] { OnMinTimeElapsed(); }, this);
    View::OnAnimateInComplete();
}

void ViewSplash::OnMinTimeElapsed() {
    _minDelayElapsed = true;
    // The mediator may already have finished signing in and been held back by the delay alone, so
    // it is asked to try again.
    if (auto* mediator = dynamic_cast<ViewSplashMediator*>(_mediator.get())) mediator->TryChangeToNextView();
}

void ViewSplash::ShowProgress(float) {}

void ViewSplash::AnimateOut() {
    Engine::CanvasGroup* group = gameObject()->GetComponent<Engine::CanvasGroup>();
    if (!group) {
        // With no canvas group to fade, the exit still has to be reported as complete.
        OnAnimateOutComplete();
        return;
    }
    Engine::TweenCanvasGroupAlpha(group, 0, 0.25f)
        .SetEase(Engine::Ease::OutSine)
        .SetId(TWEEN_ID)
        .OnComplete([this] { OnAnimateOutComplete(); });
}

// ---- ViewSplashMediator ----

ViewSplashMediator::ViewSplashMediator(std::string pName, ViewSplash* pView) : ViewMediator(std::move(pName), pView) {}

ViewSplash* ViewSplashMediator::Splash() const { return GetViewComponentAs<ViewSplash>(); }

std::vector<std::string> ViewSplashMediator::ListNotificationInterests() const {
    auto names = ViewMediator::ListNotificationInterests();
    // The names are added to the base list rather than replacing it, since HandleNotification
    // passes whatever it does not handle itself to the base class.
    names.insert(names.end(), {Commands::INITIALIZE_APPLICATION_PROXY_COMPLETE, Commands::LOAD_ASSET_BUNDLES_SEQ_PROGRESS,
                               Commands::INITIALIZE_APPLICATION_COMPLETE});
    return names;
}

void ViewSplashMediator::HandleNotification(Mvc::Notification& pNotification) {
    const std::string& name = pNotification.GetName();
    if (name == Commands::INITIALIZE_APPLICATION_PROXY_COMPLETE) return;
    if (name == Commands::LOAD_ASSET_BUNDLES_SEQ_PROGRESS) {
        const double* progress = pNotification.GetBody().AsFloat();
        // A body that holds no float counts as progress 0.
        if (ViewSplash* splash = Splash()) splash->ShowProgress(progress ? static_cast<float>(*progress) : 0.0f);
        return;
    }
    if (name == Commands::INITIALIZE_APPLICATION_COMPLETE) {
        HandleInitializeApplicationComplete();
        return;
    }
    ViewMediator::HandleNotification(pNotification);
}

void ViewSplashMediator::NotifyViewAnimateInComplete() {
    ViewMediator::NotifyViewAnimateInComplete();
    // Starts the start-up sequence, whose completion comes back through HandleNotification.
    SendNotification(Commands::INITIALIZE_APPLICATION);
}

// Tries the sign-in sources in order of priority and uses the first that applies; each branch
// returns, so a single request is sent at most. The body of the completion notification is not
// consulted.
void ViewSplashMediator::HandleInitializeApplicationComplete() {
    AuthDataManager* api = AuthDataManager::Instance();
    auto autoLoginDone = RequestCallbackDelegate::ForMediator(
        *this, [this](const ApiData&, bool, const FailureDetailsPtr&) { HandleAutoLoginResponse(); });
    // 1. Sign-in data from a launch link comes first.
    if (PromoManager* promo = PromoManager::Instance(); promo && promo->AutoLoginDataAvailable) {
        // Cleared before the request, so the link's data is used for one sign-in only.
        promo->AutoLoginDataAvailable = false;
        api->AutoLogin(promo->EMH, promo->GMT, true, std::move(autoLoginDone));
        return;
    }
    // 2. The player chose to stay signed in with e-mail and password.
    if (StoredCredentials::SignInAtStart()) {
        LoginRequest request;
        request.Em = StoredCredentials::Email().value_or("");
        request.Password = StoredCredentials::Password().value_or("");
        api->Login(request,
                   RequestCallbackDelegate::ForMediator(
                       *this, [this](const ApiData&, bool pSuccess, const FailureDetailsPtr& pFailureDetails) {
                           HandleLoginResponse(pSuccess, pFailureDetails != nullptr);
                       }),
                   false);
        return;
    }
    // 3. Nobody to sign in.
    if (api->EMH().empty() || api->GMT().empty()) {
        // No request is sent here, so no callback will come; the flow has to be finished by hand.
        // One missing value, EMH or GMT, is enough to end up here.
        SignInFinished();
        return;
    }
    // 4. The member of an earlier sign-in, by the stored EMH and GMT.
    api->AutoLogin(api->EMH(), api->GMT(), true, std::move(autoLoginDone));
}

// Failure details count as a failure even when the success flag is set. Either way start-up goes
// on, so a rejected password does not keep the player on the splash.
void ViewSplashMediator::HandleLoginResponse(bool pSuccess, bool pHasFailureDetails) {
    // A failed sign-in with the stored password is not tried again at the next start.
    if (pHasFailureDetails || !pSuccess) StoredCredentials::SetSignInAtStart(false);
    SignInFinished();
}

// The callback drops the response, so a failed automatic sign-in leads onward just like a
// successful one.
void ViewSplashMediator::HandleAutoLoginResponse() { SignInFinished(); }

void ViewSplashMediator::SignInFinished() {
    _appInitComplete = true;
    TryChangeToNextView();
}

// Called from both sides, by the view when its delay ends and by SignInFinished; the earlier call
// returns without effect. With a minimum delay of 2 and sign-in done at 1.2, the call at 1.2 stops
// at MinDelayElapsed, the one at 2 passes, and the change follows 0.1 later.
void ViewSplashMediator::TryChangeToNextView() {
    ViewSplash* splash = Splash();
    if (!splash || !splash->MinDelayElapsed() || !_appInitComplete) return;
    // The delayed call keeps a weak reference, so it neither prolongs the mediator's life nor
    // touches one that has gone within the 0.1.
    std::weak_ptr<Mvc::Mediator> self = Mvc::Facade::Instance().RetrieveMediator(GetName());
    DelayedCall(0.1f, true, ViewSplash::TWEEN_ID, [self] {
        if (auto mediator = std::dynamic_pointer_cast<ViewSplashMediator>(self.lock())) mediator->ChangeToNextView();
    });
}

void ViewSplashMediator::ChangeToNextView() {
    auto proxy = GetApplicationProxy();
    // Checked before the next view is requested, so a required update leaves the player on the
    // splash with the popup instead of entering the app.
    if (proxy && proxy->GetForcedUpdateRequired()) {
        RequestForcedUpdate();
        return;
    }
    ViewSplash* splash = Splash();
    auto token = splash ? splash->Token() : nullptr;
    // The splash's own token carries the view to show next, as the integer value of a ViewName.
    // Without a token or an integer body no view is requested.
    const int* next = token ? token->Body.AsInt() : nullptr;
    if (!next) return;
    RequestLoadView(static_cast<ViewName>(*next));
}

void ViewSplashMediator::RequestForcedUpdate() {
    auto token = std::make_shared<PopupModalToken>(
        PopupName::PopupForcedUpdate, nullptr, false, GetCopy("popup-forced-update-title-label"),
        GetCopy("popup-forced-update-message-label"), GetCopy("popup-forced-update-label"), "", "");
    token->RequestBody = Mvc::Body(std::make_shared<ForcedUpdateTokenBody>("", true));
    RequestPopup(token);
}

// The popup's texts are held in code here, keyed by copy id; an unknown key yields a visible
// marker text rather than an empty label.
std::string ViewSplashMediator::GetCopy(const std::string& pKey) {
    if (pKey == "popup-forced-update-title-label") return "Please update the app to keep playing";
    if (pKey == "popup-forced-update-message-label") return "";
    if (pKey == "popup-forced-update-label") return "OK";
    return "INCORRECT COPY ID";
}

}  // namespace Obrin::QELWorld
