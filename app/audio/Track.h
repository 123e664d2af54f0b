#pragma once
// One music track: its looping source, the clip name on it, the position a pause kept and its fade.
#include <string>

#include "app/audio/AudioTween.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Weak.h"

namespace Obrin::Core {

struct Track {
    int index = 0;
    Engine::Weak<Engine::AudioSource> source;
    std::string currentBgmName;  // empty until a clip is put on the track
    float resumeTime = 0;
    AudioTween fadeTween;
};

}  // namespace Obrin::Core
