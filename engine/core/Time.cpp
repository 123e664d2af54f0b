/*
 * Advances a scaled and an unscaled clock once per frame; a negative delta counts as zero, so
 * neither clock runs backwards.
 */
#include "engine/core/Time.h"

namespace Engine {

void Time::BeginFrame(float pUnscaledDelta) {
    if (pUnscaledDelta < 0) pUnscaledDelta = 0;
    _unscaledDeltaTime = pUnscaledDelta;
    _deltaTime = pUnscaledDelta * _timeScale;
    _unscaledTime += pUnscaledDelta;
    _time += _deltaTime;
    ++_frameCount;
}

void Time::Reset() {
    _deltaTime = _unscaledDeltaTime = 0;
    _timeScale = 1;
    _time = _unscaledTime = 0;
    _frameCount = 0;
}

}  // namespace Engine
