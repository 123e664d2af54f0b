#pragma once
// The featured reward's picture: fetched from the full address the reward names with a plain
// request (not the image cache, which takes only paths under the image base), and shown by a
// sprite name of its own while this object holds it. A failed download is logged and leaves no
// picture.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/routine/RoutineRunner.h"

namespace Engine {
class Routine;
class Trackable;
}  // namespace Engine

namespace Obrin::QELWorld {

class FeaturedRewardPicture {
public:
    static constexpr const char* SPRITE_PREFIX = "hud-reward:";
    static constexpr float DOWNLOAD_TIMEOUT = 30;

    using OnLoaded = std::function<void(const std::string& pSprite)>;

    FeaturedRewardPicture();
    ~FeaturedRewardPicture();
    FeaturedRewardPicture(const FeaturedRewardPicture&) = delete;
    FeaturedRewardPicture& operator=(const FeaturedRewardPicture&) = delete;

    // Replaces the picture with the one at pUrl; pOnLoaded gets its sprite once it has arrived.
    // The download runs as a routine of pOwner and ends with it.
    void Load(const Engine::Trackable* pOwner, const std::string& pUrl, OnLoaded pOnLoaded);
    // Stops a running download and forgets the picture.
    void Release();

    // "" while there is no picture.
    const std::string& Sprite() const { return _sprite; }
    bool IsLoading() const;

private:
    struct Store;
    Engine::Routine Download(std::string pUrl, OnLoaded pOnLoaded);

    std::shared_ptr<Store> _store;
    int _providerId = 0;
    std::string _sprite;
    uint64_t _serial = 0;
    Engine::RoutineHandle _routine;
};

}  // namespace Obrin::QELWorld
