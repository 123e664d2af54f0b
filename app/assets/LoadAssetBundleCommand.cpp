/*
 * Loads one asset bundle by trying the sources of the platform in turn and registers it with
 * AssetManager. Execute waits for the download cache, then DecideNextLoadOption picks a source:
 * the remote address first if there is one, then the packaged copy. Timers poll the running load;
 * a failed download comes back through Fail to DecideNextLoadOption, and _loadingStage remembers
 * what was tried so that no download source is repeated. Success and final failure both end in
 * CompleteWith, which sends the completion notification and tells the owner.
 */
#include "app/assets/LoadAssetBundleCommand.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/assets/AssetManager.h"
#include "app/assets/LoadAssetBundlesCommandSequence.h"
#include "app/assets/WaitingPages.h"
#include "app/frame/ApplicationProxy.h"
#include "app/frame/Mediator.h"
#include "app/frame/Notifications.h"
#include "app/frame/RDebug.h"
#include "app/frame/Timing.h"
#include "engine/app/Paths.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/DownloadCache.h"
#include "engine/core/Time.h"
#include "mvc/Facade.h"
#include "mvc/Notification.h"

namespace Obrin::QELWorld {
namespace {

constexpr float POLL_SECONDS = 0.1f;

std::string Lower(std::string pText) {
    std::transform(pText.begin(), pText.end(), pText.begin(), [](unsigned char c) { return std::tolower(c); });
    return pText;
}

// Without an application proxy the load follows the Android path.
Constants::Platform CurrentPlatform() {
    auto proxy = FindApplicationProxy();
    return proxy ? proxy->GetPlatform() : Constants::Platform::Android;
}

// Adds a slash only where the base lacks one: "a" and "a/" joined with "b" both give "a/b".
std::string JoinPath(const std::string& pBase, const std::string& pRest) {
    if (pBase.empty()) return pRest;
    return pBase.back() == '/' ? pBase + pRest : pBase + "/" + pRest;
}

}  // namespace

// The pending timer's callback captures this, so it must not outlive the command.
LoadAssetBundleCommand::~LoadAssetBundleCommand() { KillById(TimerId()); }

// Built from the object's address, so two commands alive at once never share a timer id and
// killing one's timer leaves the other's running.
std::string LoadAssetBundleCommand::TimerId() const {
    return "LoadAssetBundleCommand_" + std::to_string(reinterpret_cast<uintptr_t>(this));
}

std::string LoadAssetBundleCommand::BundleAddress(const std::string& pBase, BundleType pBundle) {
    std::string file = Lower(PlatformName(CurrentPlatform())) + "/" + Lower(FrameworkEnums::Name(pBundle)) +
                       Constants::DEFAULT_BUNDLE_EXTENSION;
    return JoinPath(pBase, file);
}

std::string LoadAssetBundleCommand::StreamingAssetsFolder() { return Engine::Paths::StreamingAssets(); }

void LoadAssetBundleCommand::Execute(Mvc::Notification& pNotification) {
    // Null when the command runs alone or under another kind of owner; progress then goes out by
    // notification only.
    _ownerCommandSeq = dynamic_cast<LoadAssetBundlesCommandSequence*>(Owner());
    _loadingStage = LoadingStage::None;
    _debug = false;
    // A token set beforehand wins over the one in the notification.
    if (!_token) _token = pNotification.GetBody().As<LoadAssetBundleToken>();
    if (!_token) {
        RDebug::LogError("no LoadAssetBundleToken to load", RDebug::GREEN, RDebug::GRAY);
        _finished = true;
        // Ends without the completion notification, which would have no token to carry.
        NotifyOwner(false);
        return;
    }
    _started = true;
    WaitForCache();
}

void LoadAssetBundleCommand::WaitForCache() {
    if (!Engine::DownloadCache::Default().IsReady()) {
        DelayedCall(POLL_SECONDS, true, TimerId(), [this] { WaitForCache(); }, this);
        return;
    }
    DecideNextLoadOption();
}

// With a remote address, WebGL and Android go from the remote download to the packaged one and
// then to FailLater. Other platforms go from the remote download to LoadFromStreaming, which
// reports its own failure. Without a remote address the first step drops out.
void LoadAssetBundleCommand::DecideNextLoadOption() {
    Constants::Platform platform = CurrentPlatform();
    std::string bundleName = FrameworkEnums::Name(_token->BundleName());
    if (!_token->RemoteURL().empty() && _loadingStage == LoadingStage::None) {
        _loadingStage = LoadingStage::Remote;
        Download(_token->RemoteURL(), _token->RemoteVersion());
    } else if (platform == Constants::Platform::WebGL) {
        if (_loadingStage != LoadingStage::WebGL) {
            _loadingStage = LoadingStage::WebGL;
            Download("./StreamingAssets/", _token->RemoteVersion());
        } else {
            FailLater(RDebug::Format("StreamingAssets not available in WebGL. [{0}]", {bundleName}));
        }
    } else if (platform != Constants::Platform::Android) {
        LoadFromStreaming();
    } else if (_loadingStage != LoadingStage::Android) {
        _loadingStage = LoadingStage::Android;
        Download(Engine::Paths::FileUrl(StreamingAssetsFolder()), 1);
    } else {
        FailLater(RDebug::Format("StreamingAssets not available in Android. [{0}]", {bundleName}));
    }
}

void LoadAssetBundleCommand::Download(const std::string& pBase, int pVersion) {
    std::string address = BundleAddress(pBase, _token->BundleName());
    _loaderWWW = Engine::DownloadCache::Default().Load(address, pVersion);
    // Differs from any progress of 0 or more, so the first check counts as a change and restarts
    // the timeout clock.
    _loaderWWWLastProgress = -1;
    _loaderWWWLastProgressTimestamp = Engine::Time::realtimeSinceStartup();
    DelayedCall(POLL_SECONDS, true, TimerId(), [this] { CheckDownload(); }, this);
}

void LoadAssetBundleCommand::CheckDownload() {
    if (!_loaderWWW) return;
    ReportProgress(_loaderWWW->Progress());
    // Tested before the result, so even a finished download counts as failed while this is set.
    if (_token->forceNoInternetConnection) {
        Fail("Caller forced no Internet connection.");
        return;
    }
    if (_loaderWWW->IsDone()) {
        if (_loaderWWW->Error().empty()) {
            auto bundle = _loaderWWW->Bundle();
            if (bundle)
                Succeed(std::move(bundle));
            else
                Fail("Load successful, but asset bundle is invalid.");
        } else {
            Fail(_loaderWWW->Error());
        }
        return;
    }
    double now = Engine::Time::realtimeSinceStartup();
    float progress = _loaderWWW->Progress();
    // The timeout runs from the last change in progress, not from the start. With a timeout of 10
    // seconds, a download last seen moving at second 3 fails at the first check after second 13.
    if (progress != _loaderWWWLastProgress) {
        _loaderWWWLastProgress = progress;
        _loaderWWWLastProgressTimestamp = now;
    } else if (now - _loaderWWWLastProgressTimestamp > _token->timeoutInSeconds) {
        char elapsed[32];
        std::snprintf(elapsed, sizeof elapsed, "%.2f", now - _loaderWWWLastProgressTimestamp);
        Fail(std::string("Timed out at ") + elapsed + " seconds.");
        return;
    }
    DelayedCall(POLL_SECONDS, true, TimerId(), [this] { CheckDownload(); }, this);
}

void LoadAssetBundleCommand::LoadFromStreaming() {
    std::string path;
    if (CurrentPlatform() == Constants::Platform::iOS)
        path = "res://" + Lower(FrameworkEnums::Name(_token->BundleName()));
    else
        path = BundleAddress(StreamingAssetsFolder(), _token->BundleName());
    _request = Engine::AsyncFileLoad::Start(path);
    DelayedCall(POLL_SECONDS, true, TimerId(), [this] { CheckLocalLoad(); }, this);
}

void LoadAssetBundleCommand::CheckLocalLoad() {
    if (!_request) return;
    ReportProgress(_request->Progress());
    if (!_request->IsDone()) {
        DelayedCall(POLL_SECONDS, true, TimerId(), [this] { CheckLocalLoad(); }, this);
        return;
    }
    auto bundle = _request->Bundle();
    // Released before the result is handled; a late check then returns at the top.
    _request.reset();
    if (bundle)
        Succeed(std::move(bundle));
    else
        FailLater(RDebug::Format("Bundle not found in StreamingAssets: [{0}]",
                                 {FrameworkEnums::Name(_token->BundleName())}));
}

void LoadAssetBundleCommand::FailLater(const std::string& pMessage) {
    // Completion comes from a timer one poll later, not from within the check that found the
    // failure. Progress goes to 1 here too, so a full progress value doesn't mean success.
    DelayedCall(POLL_SECONDS, true, TimerId(), [this, pMessage] {
        RDebug::LogError(pMessage, RDebug::GREEN, RDebug::GRAY);
        ReportProgress(1);
        CompleteWith(false);
    }, this);
}

void LoadAssetBundleCommand::Fail(const std::string& pMessage) {
    // A failed download releases its loader and moves on to the next source; the last source
    // of the platform ends the load.
    RDebug::Log("(" + FrameworkEnums::Name(_token->BundleName()) + ") " + pMessage, RDebug::GREEN, RDebug::GRAY);
    // The loader must go before the next source is chosen, because Download may put a new one in
    // its place.
    _loaderWWW.reset();
    DecideNextLoadOption();
}

void LoadAssetBundleCommand::Succeed(std::shared_ptr<Engine::AssetBundle> pBundle) {
    _loaderWWW.reset();
    // Keeps a second reference, since the parameter is moved into AssetManager and WaitingPages
    // needs the bundle as well.
    std::shared_ptr<Engine::AssetBundle> bundle = pBundle;
    AssetManager::Instance().AddAssetBundle(std::move(pBundle), _token->BundleName());
    WaitingPages::BundleLoaded(_token->BundleName(), bundle);
    ReportProgress(1);
    CompleteWith(true);
}

void LoadAssetBundleCommand::CompleteWith(bool pSuccess) {
    // Lets a load complete only once. The timer is killed and the sequence pointer cleared before
    // the notification, so no later check or progress report reaches the sequence. NotifyOwner
    // comes last, when _finished is already true.
    if (_finished) return;
    KillById(TimerId());
    _ownerCommandSeq = nullptr;
    Mvc::Facade::Instance().SendNotification(Commands::LOAD_ASSET_BUNDLE_COMPLETE, Mvc::Body(_token));
    _finished = true;
    NotifyOwner(pSuccess);
}

void LoadAssetBundleCommand::ReportProgress(float pProgress) {
    // Written first, because listeners and the owning sequence receive the token itself and read
    // the progress from it.
    _token->loadedProgress = pProgress;
    Mvc::Facade::Instance().SendNotification(Commands::LOAD_ASSET_BUNDLE_PROGRESS, Mvc::Body(_token));
    if (_ownerCommandSeq) _ownerCommandSeq->SubcommandProgress(_token);
}

}  // namespace Obrin::QELWorld
