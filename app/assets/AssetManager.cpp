/*
 * Keeps the loaded bundles as a list of type and bundle pairs and answers requests for clips,
 * sprites and skins from it. Skinning goes from Skin through ResolveSkinKey to SkinOne, which asks
 * GetSprite for an "Atlas/frame" reference and sets it on the image. The key None stands for the
 * persistent bundle in GetAudioClip, Skin and SkinAll, while GetSprite and GetAssetBundle take the
 * key as given. Adding, removing or resetting bundles also invalidates the engine's textures,
 * because sprites found earlier may come from a set of bundles that has changed.
 */
#include "app/assets/AssetManager.h"

#include <algorithm>

#include "app/audio/AudioAssets.h"
#include "app/frame/RDebug.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/core/GameObject.h"
#include "engine/render/TextureProvider.h"
#include "engine/ui/Image.h"

namespace Obrin::QELWorld {
namespace {
// A static inside a function is created on first use, so Instance() also works while other static
// objects are still being initialised.
std::mutex& InstanceLock() {
    static std::mutex lock;
    return lock;
}
}  // namespace

AssetManager& AssetManager::Instance() {
    // The lock covers creating and fetching the instance; the members take no lock of their own.
    std::lock_guard<std::mutex> guard(InstanceLock());
    static AssetManager* instance = new AssetManager();  // lives for the whole run
    return *instance;
}

void AssetManager::Reset() {
    _assetBundles.clear();
    Engine::Textures::Invalidate();
    // Set directly, because SetPersistentBundle ignores a new value while one is set. After this
    // it accepts one again.
    _persistentBundle = BundleType::None;
}

void AssetManager::SetPersistentBundle(BundleType pBundle) {
    if (_persistentBundle != BundleType::None) {
        if (debugLogsEnabled)
            RDebug::LogWarning("Trying to set the persistent bundle more than once. This is not allowed.", CLASS_COLOUR,
                               RDebug::GRAY);
        return;
    }
    _persistentBundle = pBundle;
}

bool AssetManager::ContainsAssetBundle(BundleType pKey) const {
    return std::any_of(_assetBundles.begin(), _assetBundles.end(), [&](auto& e) { return e.first == pKey; });
}

// A type holds one bundle, and a bundle sits under one type: a repeat of either is refused with
// false and an error, and the first entry stays. A null bundle passes the second check, so an
// entry can hold null and users of the list must test the pointer.
bool AssetManager::AddAssetBundle(std::shared_ptr<Engine::AssetBundle> pBundle, BundleType pKey) {
    std::string key = FrameworkEnums::Name(pKey);
    for (auto& [storedKey, stored] : _assetBundles) {
        if (storedKey == pKey) {
            std::string storedName = stored ? stored->Name() : "NULL";
            RDebug::Log("(" + key + ")", CLASS_COLOUR, RDebug::GRAY);
            RDebug::Log(" Bundle(" + storedName + ")", CLASS_COLOUR, RDebug::GRAY);
            RDebug::LogError("(" + key + ") - this key is already in use by another AssetBundle (" + storedName + ")",
                             CLASS_COLOUR, RDebug::GRAY);
            return false;
        }
        if (stored && stored == pBundle) {
            RDebug::LogError("(" + pBundle->Name() + ") - this bundle has already been added to the AssetManager",
                             CLASS_COLOUR, RDebug::GRAY);
            return false;
        }
    }
    _assetBundles.emplace_back(pKey, std::move(pBundle));
    Engine::Textures::Invalidate();
    return true;
}

bool AssetManager::RemoveAssetBundle(BundleType pBundleKey) {
    std::string key = FrameworkEnums::Name(pBundleKey);
    // The persistent bundle has to stay, since lookups with None fall back on it. While none is
    // set, this test refuses the key None as well.
    if (pBundleKey == _persistentBundle) {
        RDebug::LogError("(" + key + ") - cannot remove bundle of default key", CLASS_COLOUR, RDebug::GRAY);
        return false;
    }
    auto it = std::find_if(_assetBundles.begin(), _assetBundles.end(), [&](auto& e) { return e.first == pBundleKey; });
    if (it == _assetBundles.end()) {
        RDebug::LogError("(" + key + ") - bundle is not registered with the AssetManager", CLASS_COLOUR, RDebug::GRAY);
        return false;
    }
    _assetBundles.erase(it);
    Engine::Textures::Invalidate();
    return true;
}

// Null can mean a missing key or an entry that holds null; only the missing key logs an error.
std::shared_ptr<Engine::AssetBundle> AssetManager::GetAssetBundle(BundleType pBundleKey) const {
    for (auto& [key, bundle] : _assetBundles)
        if (key == pBundleKey) return bundle;
    RDebug::LogError("(" + FrameworkEnums::Name(pBundleKey) + ") - no AssetBundle using the given key was found",
                     CLASS_COLOUR, RDebug::GRAY);
    return nullptr;
}

std::vector<BundleType> AssetManager::GetKeys() const {
    std::vector<BundleType> keys;
    for (auto& [key, bundle] : _assetBundles) keys.push_back(key);
    return keys;
}

// The entry stays in the list, so its key remains taken until RemoveAssetBundle is called.
void AssetManager::UnloadAssetBundle(BundleType pBundleKey) {
    for (auto& [key, bundle] : _assetBundles)
        if (key == pBundleKey && bundle) bundle->Unload();
}

namespace {

// Searches again after each removal until no mark is left: "panel(Clone)(Clone)" becomes "panel".
std::string WithoutClone(std::string pName) {
    static const std::string CLONE = "(Clone)";
    for (size_t at; (at = pName.find(CLONE)) != std::string::npos;) pName.erase(at, CLONE.size());
    return pName;
}

// The frame part of an image's "Atlas/frame" sprite reference.
std::string FrameName(const std::string& pSprite) {
    size_t slash = pSprite.rfind('/');
    return slash == std::string::npos ? pSprite : pSprite.substr(slash + 1);
}

// Walks depth-first, a parent before its children, and also passes through objects without an
// image. The start object is left out, because Skin handles it separately.
void CollectImages(Engine::GameObject* pObject, std::vector<Engine::GameObject*>* pOut) {
    for (const auto& child : pObject->children()) {
        if (child->GetComponent<Engine::Image>()) pOut->push_back(child.get());
        CollectImages(child.get(), pOut);
    }
}

}  // namespace

std::shared_ptr<Engine::AssetBundle> AssetManager::ResolveGetterKey(BundleType pKey) const {
    if (pKey == BundleType::None) {
        RDebug::LogFormat(" <b>None</b> bundle type passed in, using default bundle type: {0}", CLASS_COLOUR, nullptr,
                          {FrameworkEnums::Name(_persistentBundle)});
        if (_persistentBundle == BundleType::None) {
            RDebug::LogError(RDebug::Format(" Attempting to skin using the default bundle: {0}. Please set a default "
                                            "bundle in the AppScaffold inspector.",
                                            {FrameworkEnums::Name(_persistentBundle)}),
                             CLASS_COLOUR, RDebug::GRAY);
            return nullptr;
        }
        // From here a default request runs the same search as an explicit one, so a persistent key
        // whose bundle isn't loaded ends in the error below.
        pKey = _persistentBundle;
    }
    for (auto& [key, stored] : _assetBundles)
        if (key == pKey) return stored;
    RDebug::LogError("<color=white><b>" + FrameworkEnums::Name(pKey) +
                         "</b></color> <color=red>bundle is not currently loaded.</color>",
                     RDebug::GRAY, RDebug::GRAY);
    return nullptr;
}

std::shared_ptr<Engine::AudioClip> AssetManager::GetAudioClip(const std::string& pAudioClipName, BundleType pKey) const {
    auto bundle = ResolveGetterKey(pKey);
    // ResolveGetterKey has already logged an error if the key was not found.
    if (!bundle) return nullptr;
    return Core::LoadBundleClip(bundle, pAudioClipName);
}

std::string AssetManager::GetSprite(const std::string& pSpriteName, BundleType pKey) const {
    std::shared_ptr<Engine::AssetBundle> bundle;
    // None is not replaced by the persistent bundle here, so Skin passes a key it has already
    // resolved.
    for (auto& [key, stored] : _assetBundles)
        if (key == pKey) bundle = stored;
    if (!bundle) {
        RDebug::LogError("<color=white><b>" + FrameworkEnums::Name(pKey) +
                             "</b></color> <color=red>bundle is not currently loaded.</color>",
                         CLASS_COLOUR, RDebug::GRAY);
        return "";
    }
    // The atlas has the same name as the bundle type. For a type named Common, "panel(Clone)" is
    // looked up as "panel" in the atlas "Common" and gives "Common/panel". A missing atlas or
    // frame gives "" without a message, which leaves the reporting to the caller.
    std::string atlasName = FrameworkEnums::Name(pKey);
    auto atlas = bundle->GetSpriteAtlas(atlasName);
    std::string name = WithoutClone(pSpriteName);
    if (!atlas || !atlas->Contains(name)) return "";
    return atlasName + "/" + name;
}

bool AssetManager::ResolveSkinKey(BundleType pKey, BundleType* pResolved) const {
    if (pKey != BundleType::None) {
        if (!ContainsAssetBundle(pKey)) {
            RDebug::LogError("<Color=white><b>" + FrameworkEnums::Name(pKey) +
                                 "</b></color> <color=red>bundle is not currently loaded.</color>",
                             CLASS_COLOUR, RDebug::GRAY);
            return false;
        }
        *pResolved = pKey;
        return true;
    }
    // Only checks that a persistent key is set, not that its bundle is loaded. If it isn't,
    // GetSprite logs the error and the images keep their sprites.
    if (_persistentBundle == BundleType::None) {
        RDebug::LogError(" Attempting to skin using the default bundle NONE. Please set a default bundle in the "
                         "AppScaffold inspector.",
                         CLASS_COLOUR, RDebug::GRAY);
        return false;
    }
    *pResolved = _persistentBundle;
    return true;
}

void AssetManager::SkinAll(Engine::GameObject* pTarget, BundleType pBundleKey) {
    Skin(pTarget, pBundleKey, "", "", true);
}

void AssetManager::Skin(Engine::GameObject* pTarget, BundleType pBundleKey, const std::string& pSpriteNamePrefix,
                        const std::string& pSpriteName, bool pRecursive) {
    if (!pTarget) return;
    BundleType key;
    if (!ResolveSkinKey(pBundleKey, &key)) return;
    // The target goes first with pRecursive passed on, so a plain container without an image is no
    // error when the images below it are wanted. Those go in with false, as each is known to have
    // an image. A non-empty pSpriteName gives them all the same sprite.
    SkinOne(pTarget, key, pSpriteNamePrefix, pSpriteName, pRecursive);
    if (!pRecursive) return;
    std::vector<Engine::GameObject*> below;
    CollectImages(pTarget, &below);
    for (Engine::GameObject* object : below) SkinOne(object, key, pSpriteNamePrefix, pSpriteName, false);
}

void AssetManager::SkinOne(Engine::GameObject* pTarget, BundleType pKey, const std::string& pPrefix,
                           const std::string& pName, bool pRecursive) {
    auto* image = pTarget->GetComponent<Engine::Image>();
    std::string spriteName;
    if (image) {
        // Without a given name the image keeps its current frame name and only the atlas changes.
        // An image showing "Old/panel", skinned with the prefix "big_" and a key named Common,
        // gets "Common/big_panel".
        spriteName = pName.empty() ? FrameName(image->sprite()) : pName;
    } else if (!pRecursive) {
        RDebug::LogError("(" + pTarget->name() + ") - target is neither Image nor SpriteRenderer", CLASS_COLOUR,
                         RDebug::GRAY);
        return;
    } else {
        spriteName = pName;
    }
    std::string sprite = GetSprite(pPrefix + spriteName, pKey);
    // When nothing is found the image keeps its old sprite; the warning appears only with
    // debugLogsEnabled.
    if (!sprite.empty()) {
        if (image) image->SetSprite(sprite);
    } else if (debugLogsEnabled) {
        RDebug::LogWarning(" NULL returned from GetSprite() when trying to skin " + WithoutClone(spriteName) +
                               " using atlas: " + FrameworkEnums::Name(pKey),
                           CLASS_COLOUR, RDebug::GRAY);
    }
}

void AssetManager::PrintBundles() const {
    RDebug::LogFormat(" --- PERSISTENT_BUNDLE_KEY: {0}", CLASS_COLOUR, nullptr, {FrameworkEnums::Name(_persistentBundle)});
    for (auto& [key, bundle] : _assetBundles) {
        auto names = bundle ? bundle->GetAllAssetNames() : std::vector<std::string>{};
        RDebug::LogFormat(" --- --- [{0}]: {1} (asset count: {2})", CLASS_COLOUR, nullptr,
                          {FrameworkEnums::Name(key), bundle ? bundle->Name() : "NULL", std::to_string(names.size())});
        // The test compares before it decrements, so the unsigned index never wraps inside the
        // body: three names print as 2, 1, 0, and an empty list prints nothing.
        for (size_t i = names.size(); i-- > 0;)
            RDebug::LogFormat(" --- --- {0}:{1} ", CLASS_COLOUR, nullptr, {std::to_string(i), names[i]});
    }
}

}  // namespace Obrin::QELWorld
