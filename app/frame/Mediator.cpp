/*
 * Gives presenters short calls for loading views, opening popups, tracking events and playing
 * sound. View, popup and tracking calls wrap a token in a body and send it through the facade as a
 * notification, while sound calls go straight to the shared sound service. Shorter overloads build
 * a token and pass it to the token overload, so each kind of request leaves by one path.
 */
#include "app/frame/Mediator.h"

#include <cstdio>

#include "app/frame/ApplicationProxy.h"
#include "app/frame/Constants.h"
#include "app/frame/Notifications.h"
#include "app/frame/PresenterServices.h"
#include "app/frame/PopupToken.h"
#include "app/frame/ViewToken.h"
#include "engine/core/Time.h"
#include "mvc/Facade.h"

namespace Obrin::QELWorld {

// The view is held weakly, so GetViewComponentAs can return null and its callers must check.
Mediator::Mediator(std::string pName, Engine::Component* pView)
    : Mvc::Mediator(std::move(pName), pView), _viewComponent(pView) {}

void Mediator::Register(std::shared_ptr<Mediator> pMediator) {
    Mvc::Facade::Instance().RegisterMediator(std::move(pMediator));
}

void Mediator::RemoveFromFacade() { Mvc::Facade::Instance().RemoveMediator(GetName()); }

void Mediator::SendNotification(const std::string& pName, Mvc::Body pBody) {
    Mvc::Facade::Instance().SendNotification(pName, std::move(pBody));
}

void Mediator::RequestLoadView(ViewName pViewName) {
    RequestLoadView(std::make_shared<ViewToken>(pViewName, ViewToken::Steps{}));
}

void Mediator::RequestLoadView(std::shared_ptr<ViewToken> pToken) {
    SendNotification(Notifications::VIEW_MANAGER_LOAD_VIEW, Mvc::Body(std::move(pToken)));
}

// A token made from the name alone has no response callback and keeps the LoadAndShow option.
void Mediator::RequestPopup(PopupName pPopupName) { RequestPopup(std::make_shared<PopupToken>(pPopupName)); }

void Mediator::RequestPopup(std::shared_ptr<PopupToken> pToken) {
    SendNotification(Notifications::POPUP_MANAGER_REQUEST_LOAD_POPUP, Mvc::Body(std::move(pToken)));
}

void Mediator::TrackEvent(std::shared_ptr<AnalyticsToken> pToken) {
    SendNotification(Notifications::TRACK_EVENT, Mvc::Body(std::move(pToken)));
}

void Mediator::TrackEvent(const std::string& pName, const AnalyticsParams& pParams) {
    TrackEvent(std::make_shared<AnalyticsToken>(pName, pParams));
}

void Mediator::TrackEvent(const std::string& pName) { TrackEvent(std::make_shared<AnalyticsToken>(pName)); }

Engine::AudioSource* Mediator::PlaySound(const std::string& pName, BundleType pBundle, int pNumVariants,
                                         float pVolumeFactor, bool pLoop) {
    // The service pointer may still be null, in which case playing returns null and stopping does
    // nothing.
    ISoundService* sound = GetSoundService();
    return sound ? sound->PlaySound(pName, pBundle, pNumVariants, pVolumeFactor, pLoop) : nullptr;
}

void Mediator::StopAllSound() {
    if (ISoundService* sound = GetSoundService()) sound->StopAllSound();
}

Core::Track* Mediator::PlayMusic(const std::string& pName, BundleType pBundle) {
    ISoundService* sound = GetSoundService();
    return sound ? sound->PlayMusic(pName, pBundle) : nullptr;
}

void Mediator::StopMusic(const Core::Track* pTrack, float pFadeOut) {
    if (ISoundService* sound = GetSoundService()) sound->StopMusic(pTrack, pFadeOut);
}

// At 12.34567 seconds, class "Home" gives "HomeMediator_12.3457", and further clashes get "_2" and
// then "_3". Only registered names are checked, so register each mediator before making the next
// name.
std::string Mediator::CreateMediatorName(const std::string& pQualifiedClassName) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.4f", Engine::Time::realtimeSinceStartup());
    std::string base = pQualifiedClassName + "Mediator_" + seconds;
    std::string name = base;
    // Two views made in the same instant would share a name; a suffix keeps them apart.
    for (int n = 2; Mvc::Facade::Instance().HasMediator(name); ++n) name = base + "_" + std::to_string(n);
    return name;
}

std::shared_ptr<ApplicationProxy> Mediator::GetApplicationProxy() const { return FindApplicationProxy(); }

// The cast gives null when the stored proxy is absent or of another type, so callers must check.
std::shared_ptr<ApplicationProxy> FindApplicationProxy() {
    return std::dynamic_pointer_cast<ApplicationProxy>(
        Mvc::Facade::Instance().RetrieveProxy(Constants::PROXY_NAME_APPLICATION_PROXY));
}

}  // namespace Obrin::QELWorld
