/*
 * Runs tween callbacks, logging what they throw instead of passing it on, and samples custom ease
 * curves.
 */
#include "engine/anim/TweenCore.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace Engine::TweenDetail {

void Fire(Tween::Callback& pCallback) {
    if (!pCallback) return;
    // Run a moved-out copy: the callback may replace itself through its handle while it runs.
    Tween::Callback running = std::move(pCallback);
    // A moved-from std::function may still hold something; the test after the run needs it empty.
    pCallback = nullptr;
    try {
        running();
    } catch (const std::exception& e) {
        Log::Error(std::string("Tween callback threw: ") + e.what());
    } catch (...) {
        Log::Error("Tween callback threw");
    }
    if (!pCallback) pCallback = std::move(running);
}

float Core::CurveAt(float pT) const {
    const AnimationCurve& curve = *extras->curve;
    float from = curve.StartTime();
    // A curve spanning 2 to 6 is read at 3 when pT is 0.25.
    return curve.Evaluate(from + std::clamp(pT, 0.0f, 1.0f) * (curve.EndTime() - from));
}

bool Core::Goto(double pPosition) {
    // Self is Core here, so Show reaches the derived Apply virtually.
    return GotoAs(*this, pPosition);
}

}  // namespace Engine::TweenDetail
