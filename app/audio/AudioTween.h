#pragma once
// A track's volume fade, advanced by the music player's per-frame step.
#include <functional>

namespace Obrin::Core {

struct AudioTween {
    float playhead = 0;  // seconds elapsed
    float startValue = 0;
    float endValue = 0;
    float duration = 0;              // seconds
    std::function<void()> callback;  // run when the fade ends; may be empty
};

}  // namespace Obrin::Core
