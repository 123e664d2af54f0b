#pragma once
// The one audio object of the run: made in the launch scene and kept across scenes, it owns
// the music player and the effects player with their sources, and applies the stored master
// volumes on its first per-frame step.
#include <memory>
#include <string>

#include "app/audio/BGMManager.h"
#include "app/audio/SFXManager.h"
#include "engine/core/GameObject.h"

namespace Obrin::Core {

class AudioManager : public Engine::Component {
public:
    // The preference keys of the master volumes (floats, 1 when absent).
    enum class AudioSettings { MUSIC_VOL = 0, SOUND_VOL = 1 };
    static const char* SettingKey(AudioSettings pSetting);

    AudioManager();
    ~AudioManager() override;

    // The players of the live audio manager; null before it is created and after it is gone.
    static BGMManager* BGM();
    static SFXManager* SFX();

    // The per-frame step after all updates: advances the music fades by pDeltaTime and, on the
    // first step, applies the stored volumes. Does nothing without an audio manager.
    static void FrameStep(float pDeltaTime);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Step(float pDeltaTime);

    std::string _bgmPath;
    std::string _sfxPath;
    std::string _snapshotPath;
    int _numTracks;
    int _numShared;
    bool _lateVolumeSet;
    bool _volumesApplied = false;
    std::unique_ptr<BGMManager> _bgm;
    std::unique_ptr<SFXManager> _sfx;
    static inline Engine::Weak<AudioManager> _instance;
};

}  // namespace Obrin::Core
