#pragma once
// The remote images the game data names (destination headers and tiles, promotion tiles),
// downloaded one at a time from the image base, kept in memory by path and handed out. A path
// whose download fails waits before its next try (1 s, doubling up to 60 s) while the other
// queued paths go ahead. Paths with a scheme, a host or ".." are refused.
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/RgbaImage.h"
#include "engine/core/GameObject.h"

namespace Engine {
class Routine;
}

namespace Obrin::QELWorld {

// A downloaded image: its picture file as it came (PNG; another format is kept re-encoded as PNG),
// its size, and a sprite name images can show it by. The pixels live in the texture made from the
// file, not beside it: a few banners decoded and kept whole would be megabytes each.
class CachedImage {
public:
    CachedImage(std::vector<uint8_t> pPng, int pWidth, int pHeight, std::string pSprite)
        : _png(std::move(pPng)), _width(pWidth), _height(pHeight), _sprite(std::move(pSprite)) {}
    int Width() const { return _width; }
    int Height() const { return _height; }
    const std::vector<uint8_t>& Png() const { return _png; }
    // Decoded from the file at each call.
    Engine::RgbaImage Pixels() const;
    // For Engine::Image::SetSprite; valid while the image stays cached.
    const std::string& Sprite() const { return _sprite; }

private:
    std::vector<uint8_t> _png;
    int _width;
    int _height;
    std::string _sprite;
};

class CachedImageManager : public Engine::Component {
public:
    static constexpr float FIRST_RETRY_DELAY = 1;
    static constexpr float MAX_RETRY_DELAY = 60;
    // One download at a time: a hung one must not hold the others back for good.
    static constexpr float DOWNLOAD_TIMEOUT = 30;
    static constexpr const char* OBJECT_NAME = "CachedImageManager";
    static constexpr const char* SPRITE_PREFIX = "cached-image:";

    static CachedImageManager* Instance();
    static CachedImageManager* Create();

    // The image for the path, or nullptr while it is not loaded yet (the path is then queued).
    std::shared_ptr<const CachedImage> GetCachedImage(const std::string& pImage);
    // Queues the path without waiting for it.
    void BeginAssetLoad(const std::string& pImage);
    // Drops a loaded image; a path still in the queue stays there.
    void ReleaseImage(const std::string& pImage);

    bool IsLoading() const { return _loading; }
    bool IsQueued(const std::string& pImage) const;
    size_t QueuedCount() const { return _loadingAssets.size(); }
    size_t CachedCount() const { return _cachedImages.size(); }
    // Failed downloads of the path since its last success.
    int FailureCount(const std::string& pImage) const;

    // The cached image shown by a sprite name (for the texture provider).
    std::shared_ptr<const CachedImage> FindBySprite(const std::string& pSprite) const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Backoff {
        int failures = 0;
        double retryAt = 0;
    };
    void StartNext();
    Engine::Routine Download(std::string pImage, std::string pUrl);
    void DownloadFailed(const std::string& pImage, const std::string& pLine);
    void MoveToEnd(const std::string& pImage);

    std::map<std::string, std::shared_ptr<CachedImage>> _cachedImages;
    std::deque<std::string> _loadingAssets;
    bool _loading = false;
    std::map<std::string, Backoff> _backoff;
    std::set<std::string> _refused;
    int _providerId = 0;
    uint64_t _serial = 0;
};

}  // namespace Obrin::QELWorld
