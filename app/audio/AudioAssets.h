#pragma once
// Where the audio players get their clips and mixers: clip files among the app's resources
// ("Audio/Music/<name>.ogg" or ".wav"), clips inside an asset bundle, and mixer assets
// ("Audio/Snapshots/<name>.json").
#include <memory>
#include <string>

namespace Engine {
class AssetBundle;
class AudioClip;
class AudioMixer;
}  // namespace Engine

namespace Obrin::Core {

// The clip at the resource path (without extension); null, logged as an error, when there is none.
std::shared_ptr<Engine::AudioClip> LoadResourceClip(const std::string& pPath);

// The clip of that name in the bundle, decoded once and shared while anything holds it; null
// (not logged) when the bundle is unloaded or has no such asset, logged when it does not decode.
std::shared_ptr<Engine::AudioClip> LoadBundleClip(const std::shared_ptr<Engine::AssetBundle>& pBundle,
                                                  const std::string& pName);

// The mixer asset at the resource path. A missing or malformed asset is logged as an error and
// replaced by the standard mixer: group "Master", snapshots "Muted" (-80 dB) and "Unmuted" (0 dB).
std::shared_ptr<Engine::AudioMixer> LoadMixerAsset(const std::string& pPath);

}  // namespace Obrin::Core
