/*
 * Serves remote images from memory and fetches the missing ones through a queue. A miss in
 * GetCachedImage queues the path; StartNext picks the first path that is not pausing and runs
 * Download, which stores the image or records a failure, then calls StartNext again. The _loading
 * flag keeps this to one download at a time, and Update restarts the queue when it is idle. A
 * texture provider registered in Awake finds the stored images by sprite name.
 */
#include "app/net/CachedImageManager.h"

#include <algorithm>
#include <cmath>

#include "app/net/PngFileCheck.h"
#include "app/net/UrlText.h"
#include "app/messages/ApiConstants.h"
#include "app/frame/RDebug.h"
#include "engine/core/SoleInstance.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/render/TextureProvider.h"
#include "engine/routine/RoutineRunner.h"

namespace Obrin::QELWorld {

namespace {

Engine::SoleInstance<CachedImageManager> gImageManager;

// Lets images show cached pictures by their sprite names.
class CachedImageProvider : public Engine::TextureProvider {
public:
    std::optional<Engine::SpriteFrame> FindSprite(const std::string& pSprite) override {
        if (!Find(pSprite)) return std::nullopt;
        Engine::SpriteFrame frame;
        frame.texture = pSprite;
        return frame;
    }
    std::optional<std::vector<uint8_t>> LoadPng(const std::string& pTexture) override {
        auto image = Find(pTexture);
        if (!image) return std::nullopt;
        return image->Png();
    }

private:
    static std::shared_ptr<const CachedImage> Find(const std::string& pSprite) {
        // A starts-with test: names without the prefix are turned down before the cache is
        // searched.
        if (pSprite.rfind(CachedImageManager::SPRITE_PREFIX, 0) != 0) return nullptr;
        CachedImageManager* manager = gImageManager.Get();
        return manager ? manager->FindBySprite(pSprite) : nullptr;
    }
};

}  // namespace

Engine::RgbaImage CachedImage::Pixels() const {
    auto pixels = Engine::RgbaImage::Decode(_png, nullptr);
    // An image that cannot be decoded comes back empty, not as an error.
    return pixels ? std::move(*pixels) : Engine::RgbaImage{};
}

CachedImageManager* CachedImageManager::Instance() {
    return gImageManager.Get();
}

CachedImageManager* CachedImageManager::Create() {
    return gImageManager.GetOrCreate(OBJECT_NAME);
}

void CachedImageManager::Awake() {
    // An instance that fails to claim the slot stops here and registers no provider. OnDestroy
    // mirrors this: without a successful Release there is nothing to undo.
    if (!gImageManager.Claim(this)) return;
    if (!gameObject()->parent()) Engine::DontDestroyOnLoad(gameObject());
    _providerId = Engine::Textures::AddProvider(std::make_unique<CachedImageProvider>());
}

void CachedImageManager::OnDestroy() {
    if (!gImageManager.Release(this)) return;
    if (_providerId) Engine::Textures::RemoveProvider(_providerId);
    _providerId = 0;
}

bool CachedImageManager::IsQueued(const std::string& pImage) const {
    return std::find(_loadingAssets.begin(), _loadingAssets.end(), pImage) != _loadingAssets.end();
}

int CachedImageManager::FailureCount(const std::string& pImage) const {
    auto it = _backoff.find(pImage);
    // A successful download erases the entry, so 0 means either never failed or succeeded since.
    return it == _backoff.end() ? 0 : it->second.failures;
}

std::shared_ptr<const CachedImage> CachedImageManager::FindBySprite(const std::string& pSprite) const {
    for (const auto& [path, image] : _cachedImages)
        if (image->Sprite() == pSprite) return image;
    return nullptr;
}

std::shared_ptr<const CachedImage> CachedImageManager::GetCachedImage(const std::string& pImage) {
    auto it = _cachedImages.find(pImage);
    // A hit shares ownership, so the caller's image outlives a later ReleaseImage.
    if (it != _cachedImages.end()) return it->second;
    BeginAssetLoad(pImage);
    return nullptr;
}

void CachedImageManager::BeginAssetLoad(const std::string& pImage) {
    // The path being downloaded stays in the queue until it succeeds, so IsQueued also covers a
    // download in progress.
    if (_cachedImages.count(pImage) || IsQueued(pImage) || _refused.count(pImage)) return;
    std::string reason;
    // Only checks the path; StartNext encodes it again when its turn comes.
    if (!UrlText::EncodeImagePath(pImage, nullptr, &reason)) {
        // Logged once: callers ask again every frame.
        _refused.insert(pImage);
        RDebug::LogError("[CachedImageManager] image path refused (" + reason +
                         "): " + Engine::WebRequest::UrlWithoutQuery(pImage));
        return;
    }
    _loadingAssets.push_back(pImage);
    if (!_loading) StartNext();
}

void CachedImageManager::ReleaseImage(const std::string& pImage) {
    _cachedImages.erase(pImage);
}

void CachedImageManager::Update() {
    // Paths waiting out a pause after a failure start from here once their time has come.
    if (!_loading && !_loadingAssets.empty()) StartNext();
}

void CachedImageManager::StartNext() {
    const double now = Engine::Time::realtimeSinceStartup();
    for (const std::string& image : _loadingAssets) {
        auto backoff = _backoff.find(image);
        // Skips a path still in its pause so that those behind it can go. If all are pausing,
        // nothing starts and Update asks again next frame.
        if (backoff != _backoff.end() && backoff->second.retryAt > now) continue;
        std::string encoded;
        // The result needs no check, because BeginAssetLoad queues only paths that passed this
        // same encoding.
        UrlText::EncodeImagePath(image, &encoded, nullptr);
        _loading = true;
        Engine::RoutineRunner::Default().Start(this, Download(image, ApiConstants::BuildImageUrl(encoded)));
        // Leaves the loop at once: the download may erase or move queue entries, which would
        // invalidate the iteration.
        return;
    }
}

// Takes both strings by value because the routine outlives the call that started it, and the
// caller's path is a reference into the queue.
Engine::Routine CachedImageManager::Download(std::string pImage, std::string pUrl) {
    auto request = std::make_shared<Engine::WebRequest>(Engine::WebRequest::GET, pUrl);
    request->SetTimeout(DOWNLOAD_TIMEOUT);
    Engine::WebRequestSystem::Default().Send(request);
    co_await Engine::WaitFor(request);
    if (!request->Error().empty() || request->Status() < 200 || request->Status() >= 300) {
        DownloadFailed(pImage, "[CachedImageManager] " + pImage + ": " +
                                   (request->Error().empty() ? "HTTP " + std::to_string(request->Status())
                                                             : request->Error()));
    } else {
        std::string error;
        std::vector<uint8_t> file = request->TakeResponseBytes();
        int width = 0, height = 0;
        PngFileCheck check = CheckPngFile(file, &width, &height);
        bool whole = check == PngFileCheck::Whole;
        if (check == PngFileCheck::NotPng) {
            // Textures are made from PNG files: a picture of another format becomes one, once.
            auto pixels = Engine::RgbaImage::Decode(file, &error);
            auto png = pixels ? Engine::RgbaImage::EncodePng(*pixels, &error) : std::nullopt;
            if (png) {
                file = std::move(*png);
                // The size is taken from the decoded pixels, since the file check did not
                // recognise the original as a PNG.
                width = pixels->width;
                height = pixels->height;
                whole = true;
            }
        } else if (!whole) {
            // A file recognised as PNG but not whole is not re-encoded; it counts as a failed
            // download and is retried later.
            error = PngFileCheckText(check);
        }
        if (!whole) {
            DownloadFailed(pImage, "Image resource download error: " + error);
        } else {
            // The serial makes each stored image's name unique: the third one stored might be
            // "cached-image:3/tiles/a.png". A path downloaded again gets a new name, so it cannot
            // be confused with a texture made under the old one.
            std::string sprite = SPRITE_PREFIX + std::to_string(++_serial) + "/" + pImage;
            _cachedImages[pImage] = std::make_shared<CachedImage>(std::move(file), width, height, std::move(sprite));
            _backoff.erase(pImage);
            auto queued = std::find(_loadingAssets.begin(), _loadingAssets.end(), pImage);
            if (queued != _loadingAssets.end()) _loadingAssets.erase(queued);
        }
    }
    request.reset();
    // Must be lowered before StartNext, which raises it again if it finds a path that is ready.
    _loading = false;
    if (!_loadingAssets.empty()) StartNext();
}

void CachedImageManager::DownloadFailed(const std::string& pImage, const std::string& pLine) {
    RDebug::LogError(pLine);
    Backoff& backoff = _backoff[pImage];
    ++backoff.failures;
    // The first failure waits 1 * 2^0 = 1 s, the fourth 8 s; the seventh would be 64 s and is
    // capped at 60.
    double delay = std::min<double>(MAX_RETRY_DELAY, FIRST_RETRY_DELAY * std::pow(2.0, backoff.failures - 1));
    backoff.retryAt = Engine::Time::realtimeSinceStartup() + delay;
    MoveToEnd(pImage);
}

void CachedImageManager::MoveToEnd(const std::string& pImage) {
    auto it = std::find(_loadingAssets.begin(), _loadingAssets.end(), pImage);
    if (it == _loadingAssets.end()) return;
    // The argument must not refer to the queue's own element, which dies here before being pushed
    // again. Download passes its own copy.
    _loadingAssets.erase(it);
    _loadingAssets.push_back(pImage);
}

}  // namespace Obrin::QELWorld
