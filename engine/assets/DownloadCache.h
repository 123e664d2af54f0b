#pragma once
// The versioned download cache for bundles. Load(url, version) takes the bundle from the cache
// folder when that url and version were downloaded before, else downloads it through the web
// request system and keeps a copy (written atomically; a damaged copy is found when it is
// opened and downloaded again). A newer version replaces the older copies of the same url.
// file:// addresses are read fresh every time: they are local already, and a cached copy would
// hide a rebuilt file behind an unchanged version. They are mapped when asked for, not read
// through the web request system.
//
// Downloads advance with the web request system's Update (the main loop's); disk reads run on
// a worker thread. Every query below polls, so no per-frame call is needed here.
#include <memory>
#include <string>

#include "engine/assets/AsyncFileLoad.h"

namespace Engine {

class AssetBundle;
class WebRequest;
class WebRequestSystem;

class CachedDownload {
public:
    ~CachedDownload();
    CachedDownload(const CachedDownload&) = delete;
    CachedDownload& operator=(const CachedDownload&) = delete;

    bool IsDone() const;
    float Progress() const;
    // The transfer's failure ("" when the bytes arrived, even if they are no bundle).
    const std::string& Error() const;
    // Null while running, on error, and when the bytes are no valid bundle.
    std::shared_ptr<AssetBundle> Bundle() const;
    // Why the bytes that arrived are no bundle; "" otherwise.
    const std::string& BundleError() const;
    // Whether the bundle came from the cache folder rather than the network.
    bool FromCache() const;

private:
    friend class DownloadCache;
    CachedDownload() = default;
    void Advance() const;
    void StartRequest() const;
    void FinishRequest() const;

    WebRequestSystem* _system = nullptr;
    std::string _url;
    std::string _cacheFile;  // "" when nothing is kept on disk
    mutable std::shared_ptr<AsyncFileLoad> _diskLoad;
    mutable std::shared_ptr<WebRequest> _request;
    mutable std::shared_ptr<AssetBundle> _bundle;
    mutable std::string _error;
    mutable std::string _bundleError;
    mutable bool _done = false;
    mutable bool _fromCache = false;
};

class DownloadCache {
public:
    // Downloads go through pSystem, which must outlive the downloads.
    explicit DownloadCache(WebRequestSystem& pSystem);
    DownloadCache();  // through WebRequestSystem::Default()

    static DownloadCache& Default();

    // The cache can take loads. Without a usable folder it is still ready and downloads
    // every time.
    bool IsReady() const { return true; }
    // The folder for cached copies (the app puts it under its state folder); created here.
    void SetFolder(const std::string& pFolder);
    const std::string& Folder() const { return _folder; }

    std::shared_ptr<CachedDownload> Load(const std::string& pUrl, int pVersion);
    bool IsCached(const std::string& pUrl, int pVersion) const;
    // Removes every cached copy; false when something could not be removed.
    bool ClearCache();

    // Where a url and version are kept: "<folder>/<hash of url>/v<version>.bundle".
    std::string CacheFile(const std::string& pUrl, int pVersion) const;

private:
    WebRequestSystem& _system;
    std::string _folder;
    bool _warnedNoFolder = false;
};

}  // namespace Engine
