/*
 * Turns resource files, bundle assets and mixer assets into playable audio objects. Resource clips
 * are read and decoded anew on each call, whereas bundle clips go through a cache that holds only
 * weak pointers, so it keeps neither clips nor bundles alive. Failing clips come back as null, but
 * a mixer is replaced by a built-in one, so players can go on without a special case.
 */
#include "app/audio/AudioAssets.h"

#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "app/frame/RDebug.h"
#include "engine/assets/AssetBundle.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Resources.h"

namespace Obrin::Core {

using QELWorld::RDebug;

namespace {

// Both pointers are weak: the clip lives as long as its users hold it, and the bundle pointer
// serves to tell whether the address in the key still means the same bundle.
struct CachedClip {
    std::weak_ptr<Engine::AssetBundle> bundle;
    std::weak_ptr<Engine::AudioClip> clip;
};

// By bundle address and asset name; an entry counts only while its bundle is the same object.
std::map<std::pair<const Engine::AssetBundle*, std::string>, CachedClip>& BundleClipCache() {
    static std::map<std::pair<const Engine::AssetBundle*, std::string>, CachedClip> cache;
    return cache;
}

// Removes entries that can no longer give a hit. erase returns the following iterator, so the loop
// must not advance again after it.
void DropExpired() {
    auto& cache = BundleClipCache();
    for (auto it = cache.begin(); it != cache.end();)
        it = (it->second.bundle.expired() || it->second.clip.expired()) ? cache.erase(it) : std::next(it);
}

}  // namespace

std::shared_ptr<Engine::AudioClip> LoadResourceClip(const std::string& pPath) {
    // The first file that opens decides: an .ogg that fails to decode gives null even if a .wav
    // lies beside it.
    for (const char* extension : {".ogg", ".wav"}) {
        std::string file = Engine::Resources::FilePath(pPath, extension);
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // "Audio/Music/theme" gives "theme". Without a slash, npos + 1 wraps to 0 and the whole
        // path is the name.
        std::string name = pPath.substr(pPath.find_last_of('/') + 1);
        std::string error;
        auto clip = Engine::AudioClip::Decode(name, bytes, &error);
        if (!clip) RDebug::LogError(error + " (" + file + ")", RDebug::GRAY, RDebug::GRAY);
        return clip;
    }
    RDebug::LogError("No audio clip at '" + pPath + "'", RDebug::GRAY, RDebug::GRAY);
    return nullptr;
}

std::shared_ptr<Engine::AudioClip> LoadBundleClip(const std::shared_ptr<Engine::AssetBundle>& pBundle,
                                                  const std::string& pName) {
    if (!pBundle || !pBundle->IsLoaded() || !pBundle->Contains(pName)) return nullptr;
    auto key = std::make_pair(pBundle.get(), pName);
    auto& cache = BundleClipCache();
    auto found = cache.find(key);
    // A new bundle may be allocated at the address of a freed one, so a matching key is not
    // enough; the stored pointer must still lock to this very bundle.
    if (found != cache.end() && found->second.bundle.lock() == pBundle)
        if (auto clip = found->second.clip.lock()) return clip;
    auto bytes = pBundle->LoadBytes(pName);
    if (!bytes) return nullptr;
    std::string error;
    auto clip = Engine::AudioClip::Decode(pName, *bytes, &error);
    if (!clip) {
        RDebug::LogError(error + " in bundle '" + pBundle->Name() + "'", RDebug::GRAY, RDebug::GRAY);
        return nullptr;
    }
    // Sweeping only before an insert leaves cache hits cheap and still keeps dead entries from
    // piling up.
    DropExpired();
    cache[key] = {pBundle, clip};
    return clip;
}

std::shared_ptr<Engine::AudioMixer> LoadMixerAsset(const std::string& pPath) {
    std::string error;
    std::shared_ptr<Engine::AudioMixer> mixer;
    // Both steps write to the same error text, so the message below names whichever of them
    // failed, loading or building.
    if (auto asset = Engine::Resources::LoadProps(pPath, &error))
        mixer = Engine::AudioMixer::FromProps(*asset, &error);
    if (mixer) return mixer;
    RDebug::LogError("Audio mixer asset '" + pPath + "' unusable (" + error + "); using the standard mixer",
                     RDebug::GRAY, RDebug::GRAY);
    std::string name = pPath.substr(pPath.find_last_of('/') + 1);
    mixer = Engine::AudioMixer::Create(name, "Master");
    mixer->AddSnapshot("Muted", {{"Master", Engine::AudioMixer::SILENT_DB}});
    mixer->AddSnapshot("Unmuted", {{"Master", 0.0f}});
    return mixer;
}

}  // namespace Obrin::Core
