/*
 * Holds the state of one bundle load across frames, since the load goes on after Execute returns
 * and the command counts as done only once _finished is set. The token says what to load and
 * carries the progress back to whoever shares it. The stage records which source is being tried,
 * and the two request handles belong to the file load and the download.
 */
#pragma once
// Loads one bundle, trying its sources in order (remote copy, then the platform's own), with
// progress reports and a time-out when a download stops making progress.
#include <memory>
#include <string>

#include "app/assets/LoadAssetBundleToken.h"
#include "app/frame/Command.h"
#include "engine/core/Weak.h"

namespace Engine {
class AssetBundle;
class CachedDownload;
class AsyncFileLoad;
}  // namespace Engine

namespace Obrin::QELWorld {

class LoadAssetBundlesCommandSequence;

class LoadAssetBundleCommand : public Command, public Engine::Trackable {
public:
    enum class LoadingStage { None = 0, Remote = 1, WebGL = 2, Android = 3 };

    // Leaves _token null, unlike the constructor below.
    LoadAssetBundleCommand() = default;
    explicit LoadAssetBundleCommand(std::shared_ptr<LoadAssetBundleToken> pToken) : _token(std::move(pToken)) {}
    ~LoadAssetBundleCommand() override;

    void Execute(Mvc::Notification& pNotification) override;
    bool IsFinished() const override { return _finished; }
    virtual void LoadFromStreaming();

    // "<base>/<platform folder>/<bundle>.bundle", lower-cased names.
    static std::string BundleAddress(const std::string& pBase, BundleType pBundle);
    static std::string StreamingAssetsFolder();

    LoadingStage Stage() const { return _loadingStage; }

private:
    void WaitForCache();
    void DecideNextLoadOption();
    void Download(const std::string& pBase, int pVersion);
    void CheckDownload();
    void CheckLocalLoad();
    void FailLater(const std::string& pMessage);
    void Succeed(std::shared_ptr<Engine::AssetBundle> pBundle);
    void Fail(const std::string& pMessage);
    void CompleteWith(bool pSuccess);
    void ReportProgress(float pProgress);
    std::string TimerId() const;

    // A plain pointer, null by default: it does not keep the sequence alive.
    LoadAssetBundlesCommandSequence* _ownerCommandSeq = nullptr;
    std::shared_ptr<LoadAssetBundleToken> _token;
    bool _debug = false;
    std::shared_ptr<Engine::AsyncFileLoad> _request;
    std::shared_ptr<Engine::CachedDownload> _loaderWWW;
    // Starts below the real range, so that even a first reading of 0 differs from it; the
    // timestamp beside it goes with the last such reading.
    float _loaderWWWLastProgress = -1;
    double _loaderWWWLastProgressTimestamp = 0;
    LoadingStage _loadingStage = LoadingStage::None;
    bool _finished = false;
    bool _started = false;
};

}  // namespace Obrin::QELWorld
