#pragma once
// The one clock. Real on the desktop; simulated headless (a fixed step per frame, no sleeping).
#include <cstdint>

namespace Engine {

class Time {
public:
    static float deltaTime() { return _deltaTime; }
    static float unscaledDeltaTime() { return _unscaledDeltaTime; }
    static float timeScale() { return _timeScale; }
    static void SetTimeScale(float pScale) { _timeScale = pScale < 0 ? 0 : pScale; }
    static double time() { return _time; }
    static double unscaledTime() { return _unscaledTime; }
    // Seconds since the app started, advancing with the (real or simulated) clock.
    static double realtimeSinceStartup() { return _unscaledTime; }
    static int64_t frameCount() { return _frameCount; }

    // Called once at the start of each frame by the main loop.
    static void BeginFrame(float pUnscaledDelta);
    static void Reset();

private:
    static inline float _deltaTime = 0;
    static inline float _unscaledDeltaTime = 0;
    static inline float _timeScale = 1;
    static inline double _time = 0;
    static inline double _unscaledTime = 0;
    static inline int64_t _frameCount = 0;
};

}  // namespace Engine
