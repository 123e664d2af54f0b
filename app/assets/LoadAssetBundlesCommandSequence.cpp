/*
 * Turns the bundle list in the notification's body into one token and one load command per bundle,
 * run one after another. Each token is both the command's request and the key under which its
 * progress is kept, so a report finds its entry by pointer. Every report sends out a new mean, and
 * the end of the sequence announces whether all loads succeeded. The start-up variant only writes
 * its own list into the body first and then takes the same path.
 */
#include "app/assets/LoadAssetBundlesCommandSequence.h"

#include "app/assets/AssetManager.h"
#include "app/assets/LoadAssetBundleCommand.h"
#include "app/frame/ApplicationProxy.h"
#include "app/frame/Mediator.h"
#include "app/frame/Notifications.h"
#include "mvc/Facade.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {

void LoadAssetBundlesCommandSequence::Initialize() {
    CommandSequence::Initialize();
    _allSubcommandsSuccessful = true;
    SetMaxParallelCommands(1);
    AddSubcommands();
}

void LoadAssetBundlesCommandSequence::AddSubcommands() {
    Mvc::Notification* notification = NotificationReference();
    if (!notification) return;
    for (BundleType bundle : notification->GetBody().AsList<BundleType>()) {
        // The empty URL makes this a local-only load. A bundle listed twice gets two tokens and so
        // counts twice in the mean.
        auto token = std::make_shared<LoadAssetBundleToken>(bundle, "", 1);
        AddSubcommand(std::make_unique<LoadAssetBundleCommand>(token));
        // Entered at 0 before anything loads, so that the mean is taken over all bundles from the
        // first report on.
        _progressPerToken[token] = 0;
    }
}

void LoadAssetBundlesCommandSequence::SubcommandProgress(const std::shared_ptr<LoadAssetBundleToken>& pToken) {
    _progressPerToken[pToken] = pToken->loadedProgress;
    float sum = 0;
    for (auto& [token, progress] : _progressPerToken) sum += progress;
    // With three bundles at 1, 0.5 and 0 the sum is 1.5 and the mean 0.5.
    float mean = _progressPerToken.empty() ? 0 : sum / static_cast<float>(_progressPerToken.size());
    Mvc::Facade::Instance().SendNotification(Commands::LOAD_ASSET_BUNDLES_SEQ_PROGRESS, Mvc::Body(mean));
}

void LoadAssetBundlesCommandSequence::NotifyComplete(Command* pCommand, bool pSuccess) {
    // One failure sticks for the whole sequence. It is noted before the base call, so that a
    // Complete set off from there already sees it.
    if (!pSuccess) _allSubcommandsSuccessful = false;
    CommandSequence::NotifyComplete(pCommand, pSuccess);
}

void LoadAssetBundlesCommandSequence::Complete(bool pSuccess) {
    // Announced before the owner hears of it: an owner that completes in turn (start-up) may set
    // off a view transition whose own bundle step must not take this announcement for its own.
    Mvc::Facade::Instance().SendNotification(Commands::LOAD_ASSET_BUNDLES_SEQ_COMPLETE,
                                             Mvc::Body(_allSubcommandsSuccessful));
    CommandSequence::Complete(pSuccess);
}

void LoadInitAssetBundlesCommandSequence::AddSubcommands() {
    std::vector<BundleType> bundles;
    if (auto proxy = FindApplicationProxy()) bundles = proxy->GetInitialBundlesToLoad();
    bundles.push_back(AssetManager::Instance().PersistentBundle());
    // The base method reads its list from the body, so the body must be replaced before the call
    // below; without a notification neither has any effect.
    if (Mvc::Notification* notification = NotificationReference()) notification->SetBody(Mvc::Body::FromList(bundles));
    LoadAssetBundlesCommandSequence::AddSubcommands();
}

}  // namespace Obrin::QELWorld
