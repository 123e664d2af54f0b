#pragma once
// The loaded bundles by type, and the assets and skins taken from them.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/frame/FrameworkEnums.h"

namespace Engine {
class AssetBundle;
class AudioClip;
class GameObject;
}

namespace Obrin::QELWorld {

class AssetManager {
public:
    static constexpr const char* CLASS_COLOUR = "#11e802";

    static AssetManager& Instance();

    BundleType PersistentBundle() const { return _persistentBundle; }
    // Takes the value only while none is set.
    void SetPersistentBundle(BundleType pBundle);

    bool AddAssetBundle(std::shared_ptr<Engine::AssetBundle> pBundle, BundleType pKey);
    bool RemoveAssetBundle(BundleType pBundleKey);
    bool ContainsAssetBundle(BundleType pKey) const;
    std::shared_ptr<Engine::AssetBundle> GetAssetBundle(BundleType pBundleKey) const;
    std::vector<BundleType> GetKeys() const;
    // Frees the bundle's raw data; assets already taken from it stay usable.
    void UnloadAssetBundle(BundleType pBundleKey);

    // The clip of that name from the bundle of that key (None: the persistent bundle), or null.
    std::shared_ptr<Engine::AudioClip> GetAudioClip(const std::string& pAudioClipName, BundleType pKey) const;
    // The sprite of that name (every "(Clone)" removed) from the atlas the key's bundle stores
    // under the key's name, as an "Atlas/frame" reference for images; "" when there is none.
    virtual std::string GetSprite(const std::string& pSpriteName, BundleType pKey) const;
    // Gives every image of the target, and below it, the sprite of the same name from the bundle.
    void SkinAll(Engine::GameObject* pTarget, BundleType pBundleKey);
    void Skin(Engine::GameObject* pTarget, BundleType pBundleKey, const std::string& pSpriteNamePrefix,
              const std::string& pSpriteName, bool pRecursive);

    void PrintBundles() const;

    bool debugLogsEnabled = false;

    // For tests: forget every bundle and the persistent key.
    void Reset();

    virtual ~AssetManager() = default;

protected:
    AssetManager() = default;

private:
    // The getters' key resolution: None means the persistent bundle; null (after the message)
    // when no bundle is stored under the resolved key.
    std::shared_ptr<Engine::AssetBundle> ResolveGetterKey(BundleType pKey) const;
    // None means the persistent bundle; false (after the error) when nothing usable is stored.
    bool ResolveSkinKey(BundleType pKey, BundleType* pResolved) const;
    void SkinOne(Engine::GameObject* pTarget, BundleType pKey, const std::string& pPrefix, const std::string& pName,
                 bool pRecursive);

    // Kept in the order added, as the key list reports them.
    std::vector<std::pair<BundleType, std::shared_ptr<Engine::AssetBundle>>> _assetBundles;
    BundleType _persistentBundle = BundleType::None;
};

}  // namespace Obrin::QELWorld
