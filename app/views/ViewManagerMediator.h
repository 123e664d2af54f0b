/*
 * Declares the mediator through which ViewManager receives its notifications and sends its own.
 */
#pragma once
#include <optional>
#include <vector>

#include "app/frame/Mediator.h"

namespace Obrin::QELWorld {

class ViewManager;
class ViewToken;

class ViewManagerMediator : public Mediator {
public:
    explicit ViewManagerMediator(ViewManager* pManager);

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(Mvc::Notification& pNotification) override;

    void NotifyViewAdded(std::shared_ptr<ViewToken> pToken);
    void NotifyViewRemoved(std::shared_ptr<ViewToken> pToken);
    void NotifyViewTransitionComplete(std::shared_ptr<ViewToken> pToken);
    void RequestLoadAssetBundles(const std::vector<BundleType>& pBundles);
    // An empty optional means that no list could be obtained, which is distinct from a list with
    // no bundles in it.
    std::optional<std::vector<BundleType>> GetBundleListForView(ViewName pViewName) const;

private:
    // Can return null, so HandleNotification tests the result before use.
    ViewManager* Manager() const;
};

}  // namespace Obrin::QELWorld
