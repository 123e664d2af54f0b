/*
 * Downloads one picture at a time and serves it to the renderer as PNG bytes under a generated
 * sprite name. Load drops the old picture and starts the Download routine, which checks the file,
 * converts other formats to PNG, fills the shared Store and passes the new name to the callback.
 * The texture provider added by the constructor answers lookups from that same Store. Release
 * empties it, so a name handed out earlier finds nothing afterwards.
 */
#include "app/hud/FeaturedRewardPicture.h"

#include <map>
#include <optional>
#include <vector>

#include "app/frame/RDebug.h"
#include "app/net/PngFileCheck.h"
#include "engine/assets/RgbaImage.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/render/TextureProvider.h"
#include "engine/routine/Routine.h"

namespace Obrin::QELWorld {

// The PNG of the picture under its sprite name; the provider holds it weakly, so that a lookup
// after the owner let go finds nothing rather than freed memory.
struct FeaturedRewardPicture::Store {
    std::string sprite;
    std::vector<uint8_t> png;
};

namespace {

class FeaturedRewardPictureProvider : public Engine::TextureProvider {
public:
    using Find = std::function<const std::vector<uint8_t>*(const std::string&)>;
    explicit FeaturedRewardPictureProvider(Find pFind) : _find(std::move(pFind)) {}
    std::optional<Engine::SpriteFrame> FindSprite(const std::string& pSprite) override {
        if (!Bytes(pSprite)) return std::nullopt;
        Engine::SpriteFrame frame;
        frame.texture = pSprite;
        return frame;
    }
    std::optional<std::vector<uint8_t>> LoadPng(const std::string& pTexture) override {
        const std::vector<uint8_t>* bytes = Bytes(pTexture);
        if (!bytes) return std::nullopt;
        return *bytes;
    }

private:
    // Searching backwards from position 0 can match only at the very start: "hud-reward:3" goes on
    // to _find, "x/hud-reward:3" is turned away at once.
    const std::vector<uint8_t>* Bytes(const std::string& pSprite) const {
        if (pSprite.rfind(FeaturedRewardPicture::SPRITE_PREFIX, 0) != 0) return nullptr;
        return _find(pSprite);
    }
    Find _find;
};

}  // namespace

FeaturedRewardPicture::FeaturedRewardPicture() : _store(std::make_shared<Store>()) {
    std::weak_ptr<Store> store = _store;
    _providerId = Engine::Textures::AddProvider(std::make_unique<FeaturedRewardPictureProvider>(
        [store](const std::string& pSprite) -> const std::vector<uint8_t>* {
            auto held = store.lock();
            // The pointer leads into the store and keeps nothing alive, so LoadPng copies the
            // bytes straight away. An emptied store never matches.
            return held && !held->png.empty() && held->sprite == pSprite ? &held->png : nullptr;
        }));
}

FeaturedRewardPicture::~FeaturedRewardPicture() {
    Release();
    if (_providerId) Engine::Textures::RemoveProvider(_providerId);
}

// The routine is stopped before the store is emptied, so a late download cannot fill it again.
// _serial is left alone, which keeps old names from coming back.
void FeaturedRewardPicture::Release() {
    if (_routine.IsValid()) Engine::RoutineRunner::Default().Stop(_routine);
    _routine = {};
    _store->sprite.clear();
    _store->png.clear();
    _sprite.clear();
}

bool FeaturedRewardPicture::IsLoading() const {
    // The handle stays set after Download has ended, so a valid handle alone does not mean a
    // running download.
    return _routine.IsValid() && Engine::RoutineRunner::Default().IsRunning(_routine);
}

void FeaturedRewardPicture::Load(const Engine::Trackable* pOwner, const std::string& pUrl,
                                 OnLoaded pOnLoaded) {
    Release();
    // An empty address leaves no picture, and pOnLoaded is not called.
    if (pUrl.empty()) return;
    _routine = Engine::RoutineRunner::Default().Start(pOwner, Download(pUrl, std::move(pOnLoaded)));
}

// Both parameters are taken by value: the routine outlives the call to Load, and a reference to
// the caller's string could dangle after the first wait.
Engine::Routine FeaturedRewardPicture::Download(std::string pUrl, OnLoaded pOnLoaded) {
    auto request = std::make_shared<Engine::WebRequest>(Engine::WebRequest::GET, pUrl);
    request->SetTimeout(DOWNLOAD_TIMEOUT);
    Engine::WebRequestSystem::Default().Send(request);
    co_await Engine::WaitFor(request);
    const std::string where = Engine::WebRequest::UrlForLog(pUrl);
    if (!request->Error().empty() || request->Status() < 200 || request->Status() >= 300) {
        RDebug::LogError("Featured reward picture " + where + ": " +
                         (request->Error().empty() ? "HTTP " + std::to_string(request->Status())
                                                   : request->FailureText()));
        co_return;
    }
    std::vector<uint8_t> file = request->TakeResponseBytes();
    int width = 0, height = 0;
    PngFileCheck check = CheckPngFile(file, &width, &height);
    std::optional<std::vector<uint8_t>> png;
    std::string error = PngFileCheckText(check);
    // Three outcomes: a whole PNG is kept, a file that is no PNG is converted, and any other
    // result leaves png empty, so the check's own text is logged below.
    if (check == PngFileCheck::Whole) {
        // Kept as it came: the texture made from it is its one decode.
        png = std::move(file);
    } else if (check == PngFileCheck::NotPng) {
        // Textures are made from PNG files: a picture of another format becomes one, once.
        std::optional<Engine::RgbaImage> pixels = Engine::RgbaImage::Decode(file, &error);
        png = pixels ? Engine::RgbaImage::EncodePng(*pixels, &error) : std::nullopt;
    }
    if (!png) {
        RDebug::LogError("Featured reward picture " + where + ": " + error);
        co_return;
    }
    // A new name for every picture, so that nothing drawn from an earlier one is reused.
    _sprite = SPRITE_PREFIX + std::to_string(++_serial);
    // The store is filled before the callback runs, so the callback can already look the sprite
    // up. The first picture is "hud-reward:1", the next "hud-reward:2".
    _store->sprite = _sprite;
    _store->png = std::move(*png);
    if (pOnLoaded) pOnLoaded(_sprite);
}

}  // namespace Obrin::QELWorld
