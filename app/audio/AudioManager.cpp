/*
 * Creates the music and effects players once and drives them each frame. Awake claims the static
 * instance, adds the audio sources to its own game object and shares them out between the players.
 * FrameStep then reaches the live manager through that instance, moves the fades on and, the first
 * time, loads the stored volumes. The instance is a weak reference, so the static accessors give
 * null once the manager is gone.
 */
#include "app/audio/AudioManager.h"

#include <sstream>
#include <vector>

#include "app/frame/RDebug.h"
#include "engine/audio/AudioSource.h"
#include "engine/store/PlayerPrefs.h"

namespace Obrin::Core {

using QELWorld::RDebug;

namespace {

// A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
std::string FormatVolume(float pVolume) {
    std::ostringstream text;
    text << pVolume;
    return text.str();
}

std::vector<Engine::AudioSource*> AddSources(Engine::GameObject* pObject, int pCount) {
    std::vector<Engine::AudioSource*> sources;
    for (int i = 0; i < pCount; ++i) sources.push_back(pObject->AddComponent<Engine::AudioSource>());
    return sources;
}

}  // namespace

const char* AudioManager::SettingKey(AudioSettings pSetting) {
    // Any value other than MUSIC_VOL maps to the sound key.
    return pSetting == AudioSettings::MUSIC_VOL ? "MUSIC_VOL" : "SOUND_VOL";
}

AudioManager::AudioManager()
    : _bgmPath("Audio/Music/"),
      _sfxPath("Audio/SoundEffects/"),
      _snapshotPath("Audio/Snapshots/"),
      _numTracks(2),
      _numShared(8),
      _lateVolumeSet(true) {}

AudioManager::~AudioManager() = default;

BGMManager* AudioManager::BGM() {
    return _instance ? _instance->_bgm.get() : nullptr;
}
SFXManager* AudioManager::SFX() {
    return _instance ? _instance->_sfx.get() : nullptr;
}

void AudioManager::Awake() {
    // A live music player means another manager has already started. This copy returns before
    // making players, so its own _bgm stays null and Step does nothing on it.
    if (BGM()) {
        RDebug::LogError(
            "The AudioManager must be created only once, in the launch scene, and kept across scenes. "
            "This copy does nothing.",
            RDebug::GRAY, RDebug::GRAY);
        return;
    }
    _instance = this;
    Engine::DontDestroyOnLoad(gameObject());
    _bgm = std::make_unique<BGMManager>();
    _sfx = std::make_unique<SFXManager>();
    _bgm->Initialize(_bgmPath, _snapshotPath, AddSources(gameObject(), _numTracks));
    _sfx->Initialize(_sfxPath, _snapshotPath, AddSources(gameObject(), _numShared));
    // These are the players' initial volumes: the stored ones are applied later, in Step.
    RDebug::Log("BGM Volume: " + FormatVolume(_bgm->GetBaseVolume()), RDebug::GRAY, RDebug::GRAY);
    RDebug::Log("SFX Volume: " + FormatVolume(_sfx->GetVolume()), RDebug::GRAY, RDebug::GRAY);
    // The constructor sets _lateVolumeSet to true, so this call is skipped and the volumes wait
    // for the first FrameStep.
    if (!_lateVolumeSet) Step(0);
}

void AudioManager::OnDestroy() {
    // A surplus copy also gets here when destroyed; the check keeps it from clearing the real
    // manager's instance.
    if (_instance.Get() == this) _instance.Reset();
}

void AudioManager::FrameStep(float pDeltaTime) {
    if (AudioManager* manager = _instance.Get()) manager->Step(pDeltaTime);
}

void AudioManager::Step(float pDeltaTime) {
    if (!_bgm) return;
    _bgm->UpdateTweens(pDeltaTime);
    // The preferences are read once per manager, so a later change to them has to be passed to the
    // players directly.
    if (_volumesApplied) return;
    _volumesApplied = true;
    _bgm->SetBaseVolume(Engine::PlayerPrefs::GetFloat(SettingKey(AudioSettings::MUSIC_VOL), 1.0f));
    _sfx->SetVolume(Engine::PlayerPrefs::GetFloat(SettingKey(AudioSettings::SOUND_VOL), 1.0f));
}

}  // namespace Obrin::Core
