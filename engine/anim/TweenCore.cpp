#include "engine/anim/TweenCore.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/Log.h"

namespace Engine::TweenDetail {

void Fire(Tween::Callback& pCallback) {
    if (!pCallback) return;
    // Run a moved-out copy: the callback may replace itself through its handle while it runs.
    Tween::Callback running = std::move(pCallback);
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

double Core::Span() const {
    if (loops < 0) return duration > 0 ? std::numeric_limits<double>::infinity() : delay;
    return delay + duration * loops;
}

float Core::EaseAt(float pT) const {
    if (curve) {
        float from = curve->StartTime();
        return curve->Evaluate(from + std::clamp(pT, 0.0f, 1.0f) * (curve->EndTime() - from));
    }
    return EaseEvaluate(ease, pT);
}

int Core::LoopAt(double pPosition) const {
    if (duration <= 0) return 0;
    double loop = std::floor((std::max(0.0, pPosition - delay) + TIME_EPSILON) / duration);
    if (loops > 0) loop = std::min(loop, double(loops - 1));
    return loop >= double(INT_MAX) ? INT_MAX : int(loop);
}

bool Core::Goto(double pPosition) {
    if (dead || dropped) return false;
    if (TargetGone()) {
        dropped = true;
        return false;
    }
    pPosition = std::min(pPosition, Span());

    // The delay gets the same rounding allowance as the end: summed frame times fall just short.
    if (pPosition < 0 || pPosition < delay - TIME_EPSILON) {
        bool wasShown = started && position >= 0 && position >= delay - TIME_EPSILON;
        position = pPosition;
        completeFired = false;
        if (wasShown) Rewind();
        return false;
    }

    if (!started) {
        started = true;
        Begin();
        Fire(onStart);
        if (dead || dropped) return false;
    }
    position = pPosition;
    // Just past the delay by rounding is the very start.
    double t = std::max(0.0, pPosition - delay);
    if (t < TIME_EPSILON) t = 0;
    bool finished = loops < 0 ? duration <= 0 : t >= duration * loops - TIME_EPSILON;
    int loop = std::max(loops, 1) - 1;
    double local = duration;
    if (!finished) {
        loop = LoopAt(pPosition);
        local = std::clamp(t - double(loop) * duration, 0.0, duration);
    }
    Apply(loop, local);
    if (dead || dropped) return false;
    Fire(onUpdate);
    if (dead || dropped) return false;

    if (!finished) {
        completeFired = false;
        return false;
    }
    if (!completeFired) {
        completeFired = true;
        Finish();
        if (dead || dropped) return false;
        Fire(onComplete);
    }
    return !dead && !dropped;
}

}  // namespace Engine::TweenDetail
