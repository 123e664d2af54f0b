/*
 * Connects ViewManager to the notification system in both directions. Incoming load requests, view
 * reports, overlay reports and bundle progress are turned into calls on the manager, with the
 * token taken from the notification body. In the other direction, the manager uses the Notify and
 * Request methods to announce its progress and ask for bundles, and looks up a view's bundle list
 * through the application proxy.
 */
#include "app/views/ViewManagerMediator.h"

#include "app/frame/ApplicationProxy.h"
#include "app/frame/Notifications.h"
#include "app/frame/RDebug.h"
#include "app/views/ViewManager.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {

// The name is fixed, unlike those of view mediators, which View::CreateMediatorName derives from
// the class name.
ViewManagerMediator::ViewManagerMediator(ViewManager* pManager) : Mediator("ViewManagerMediator", pManager) {}

ViewManager* ViewManagerMediator::Manager() const { return GetViewComponentAs<ViewManager>(); }

// Extends the base class's list instead of replacing it. A name added here also needs a branch in
// HandleNotification, or it falls through to the base class.
std::vector<std::string> ViewManagerMediator::ListNotificationInterests() const {
    auto names = Mediator::ListNotificationInterests();
    names.insert(names.end(), {Notifications::VIEW_MANAGER_LOAD_VIEW, Notifications::VIEW_MANAGER_VIEW_READY,
                               Notifications::VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE,
                               Notifications::VIEW_MANAGER_VIEW_ANIMATE_OUT_COMPLETE,
                               Notifications::INTERSTITIAL_ANIMATE_IN_COMPLETE,
                               Notifications::INTERSTITIAL_ANIMATE_OUT_COMPLETE,
                               Commands::LOAD_ASSET_BUNDLES_SEQ_PROGRESS, Commands::LOAD_ASSET_BUNDLES_SEQ_COMPLETE});
    return names;
}

void ViewManagerMediator::HandleNotification(Mvc::Notification& pNotification) {
    ViewManager* manager = Manager();
    const std::string& name = pNotification.GetName();
    // With no manager the notification is dropped entirely; not even the base class sees it.
    if (!manager) return;
    if (name == Notifications::VIEW_MANAGER_LOAD_VIEW)
        manager->LoadView(pNotification.GetBody().As<ViewToken>());
    else if (name == Notifications::VIEW_MANAGER_VIEW_READY)
        manager->HandleViewReady(pNotification.GetBody().As<ViewToken>());
    else if (name == Notifications::VIEW_MANAGER_VIEW_ANIMATE_IN_COMPLETE)
        manager->HandleViewAnimateInComplete(pNotification.GetBody().As<ViewToken>());
    else if (name == Notifications::VIEW_MANAGER_VIEW_ANIMATE_OUT_COMPLETE)
        manager->HandleViewAnimateOutComplete(pNotification.GetBody().As<ViewToken>());
    else if (name == Notifications::INTERSTITIAL_ANIMATE_IN_COMPLETE)
        manager->HandleInterstitialAnimateInComplete(pNotification.GetBody().As<ViewToken>());
    else if (name == Notifications::INTERSTITIAL_ANIMATE_OUT_COMPLETE)
        manager->HandleInterstitialAnimateOutComplete(pNotification.GetBody().As<ViewToken>());
    else if (name == Commands::LOAD_ASSET_BUNDLES_SEQ_PROGRESS)
        manager->HandleLoadAssetBundlesProgress();
    else if (name == Commands::LOAD_ASSET_BUNDLES_SEQ_COMPLETE)
        manager->HandleLoadAssetBundlesComplete();
    else
        Mediator::HandleNotification(pNotification);
}

void ViewManagerMediator::NotifyViewAdded(std::shared_ptr<ViewToken> pToken) {
    SendNotification(Notifications::VIEW_MANAGER_VIEW_ADDED, Mvc::Body(std::move(pToken)));
}

// The token may be null, when the removed view had none, so listeners must allow for that.
void ViewManagerMediator::NotifyViewRemoved(std::shared_ptr<ViewToken> pToken) {
    SendNotification(Notifications::VIEW_MANAGER_VIEW_REMOVED, Mvc::Body(std::move(pToken)));
}

void ViewManagerMediator::NotifyViewTransitionComplete(std::shared_ptr<ViewToken> pToken) {
    SendNotification(Notifications::VIEW_MANAGER_VIEW_TRANSITION_COMPLETE, Mvc::Body(std::move(pToken)));
}

// Sends the whole list as one request. The names are logged whatever the manager's debug flag
// says.
void ViewManagerMediator::RequestLoadAssetBundles(const std::vector<BundleType>& pBundles) {
    std::string names;
    for (size_t i = 0; i < pBundles.size(); ++i) names += (i ? ", " : "") + FrameworkEnums::Name(pBundles[i]);
    RDebug::LogFormat("([{0}])", RDebug::GRAY, RDebug::GRAY, {names});
    SendNotification(Commands::LOAD_ASSET_BUNDLES_SEQ, Mvc::Body::FromList(pBundles));
}

std::optional<std::vector<BundleType>> ViewManagerMediator::GetBundleListForView(ViewName pViewName) const {
    auto proxy = GetApplicationProxy();
    // No proxy gives nullopt rather than an empty list; ViewManager::NewViewBundles treats both
    // alike.
    if (!proxy) return std::nullopt;
    return proxy->GetBundleListForView(pViewName);
}

}  // namespace Obrin::QELWorld
