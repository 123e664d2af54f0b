#pragma once
// How a piece of music is put on a track: which track and clip, the volume to reach and how
// fast, where to start, looping, caching, and what to run when the fade ends.
#include <functional>
#include <string>

namespace Obrin::Core {

class PlaybackParams {
public:
    int index = 0;
    std::string filename;
    float endVolume = 1;
    float fadeDuration = 0;
    // Negative keeps the current position.
    float startPosition = -1;
    bool loop = true;
    bool cache = false;
    std::function<void()> fadeCallback;
};

}  // namespace Obrin::Core
