/*
 * Emits, moves and ages particles, and works out their size, colour and bounding box. Update
 * passes the frame time to Simulate, which first advances or removes live particles and then walks
 * the emission cycle, where timed bursts and the steady rate both create particles through Emit
 * and Spawn. Play only resets the cycle state; the emitting happens in the next Simulate. Looks
 * are not stored per particle: SizeOf and ColorOf derive them from age and the key lists, which
 * must be in order of t.
 */
#include "engine/ui/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/core/Props.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/AreaChanges.h"
#include "engine/ui/UiProps.h"

namespace Engine {

namespace {

constexpr float PI = 3.14159265358979323846f;
constexpr float SHORTEST_CYCLE = 0.001f;  // keeps a looping zero-length cycle from spinning

// With Added, this blends colour keys in Evaluate, alpha included.
Color Scaled(Color pColor, float pFactor) { return {pColor.r * pFactor, pColor.g * pFactor, pColor.b * pFactor, pColor.a * pFactor}; }
Color Added(Color pA, Color pB) { return {pA.r + pB.r, pA.g + pB.g, pA.b + pB.b, pA.a + pB.a}; }

// Linear between keys in order of t; held beyond the first and the last.
template <class T>
T Evaluate(const std::vector<ParticleSystem::Key<T>>& pKeys, float pT, T pNone) {
    // Callers pass the neutral factor as pNone, so an empty list changes nothing.
    if (pKeys.empty()) return pNone;
    if (pT <= pKeys.front().t) return pKeys.front().value;
    for (size_t i = 1; i < pKeys.size(); ++i) {
        const auto& a = pKeys[i - 1];
        const auto& b = pKeys[i];
        // The first key at or past pT closes the interval. Two keys at the same t make a jump:
        // with values 1 then 0 at 0.5, the result is 1 at 0.5 and 0 just after it.
        if (pT <= b.t) {
            float span = b.t - a.t;
            float k = span > 0 ? (pT - a.t) / span : 1;
            if constexpr (std::is_same_v<T, Color>)
                return Added(Scaled(a.value, 1 - k), Scaled(b.value, k));
            else
                return a.value + (b.value - a.value) * k;
        }
    }
    return pKeys.back().value;
}

// A number, or [min, max], into a range; the order of the two does not matter.
bool ReadRange(const Props& pProps, const std::string& pKey, Vec2* pOut, std::string* pError) {
    // A missing key is no error and leaves the current range alone.
    if (!pProps.Has(pKey)) return true;
    Props value = pProps.Child(pKey);
    if (value.IsNumber()) {
        float v = static_cast<float>(value.AsNumber());
        *pOut = {v, v};
        return true;
    }
    std::vector<Props> both = value.Elements();
    if (!value.IsArray() || both.size() != 2 || !both[0].IsNumber() || !both[1].IsNumber()) {
        if (pError) *pError = "'" + pKey + "' must be a number or [min, max]";
        return false;
    }
    float a = static_cast<float>(both[0].AsNumber()), b = static_cast<float>(both[1].AsNumber());
    *pOut = {std::min(a, b), std::max(a, b)};
    return true;
}

// Reads a list of keys, with pRead filling each value and setting the error itself when it fails.
// pOut is replaced only once every key has been read, so a bad key leaves the old list.
template <class T, class Read>
bool ReadKeys(const Props& pProps, const std::string& pKey, const char* pValueKey, std::vector<ParticleSystem::Key<T>>* pOut,
              std::string* pError, Read pRead) {
    if (!pProps.Has(pKey)) return true;
    std::vector<ParticleSystem::Key<T>> keys;
    for (const Props& key : pProps.Array(pKey)) {
        if (!key.IsObject() || !key.Has("t") || !key.Has(pValueKey)) {
            if (pError) *pError = "'" + pKey + "' keys are {\"t\": 0..1, \"" + pValueKey + "\": ...}";
            return false;
        }
        ParticleSystem::Key<T> k;
        k.t = std::clamp(static_cast<float>(key.Number("t")), 0.0f, 1.0f);
        if (!pRead(key, &k.value)) return false;
        keys.push_back(k);
    }
    // Stable, so keys with equal t keep their written order, which decides the direction of a jump
    // in Evaluate.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
    *pOut = std::move(keys);
    return true;
}

}  // namespace

void ParticleSystem::Play() {
    _playing = true;
    // Lets the bursts at time 0 fire again, in the next Simulate.
    _cycleStarted = false;
    _cycleTime = 0;
    _emittedInCycle = 0;
}

void ParticleSystem::Stop() { _playing = false; }

void ParticleSystem::Clear() {
    if (!_particles.empty()) GameObject::MarkChanged();
    _particles.clear();
}

void ParticleSystem::Emit(int pCount) {
    // At the limit the rest of the request is dropped, not queued. A negative count does nothing,
    // which Simulate relies on.
    for (int i = 0; i < pCount && static_cast<int>(_particles.size()) < _settings.maxParticles; ++i) Spawn();
}

// The order of the random draws is part of the result: moving, adding or removing one changes what
// a given seed produces. The braces fix x before y.
void ParticleSystem::Spawn() {
    const Settings& s = _settings;
    Particle p;
    p.position = {Random::Range(-s.emitterSize.x / 2, s.emitterSize.x / 2), Random::Range(-s.emitterSize.y / 2, s.emitterSize.y / 2)};
    // Spread is centred on the direction: 90 with a spread of 30 gives 75 to 105 degrees, then
    // radians for cos and sin.
    float angle = (s.direction + Random::Range(-s.spread / 2, s.spread / 2)) * PI / 180;
    float speed = Random::Range(s.speed.x, s.speed.y);
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.lifetime = Random::Range(s.lifetime.x, s.lifetime.y);
    p.startSize = Random::Range(s.size.x, s.size.y);
    _particles.push_back(p);
}

// The start is excluded and the end included, so a burst on the border between two steps fires
// once. Bursts at time 0 fall outside this and are fired by Simulate when a cycle starts.
void ParticleSystem::EmitBursts(float pFrom, float pTo) {
    for (const Burst& burst : _settings.bursts)
        if (burst.time > pFrom && burst.time <= pTo) Emit(burst.count);
}

void ParticleSystem::Simulate(float pSeconds) {
    if (pSeconds < 0) pSeconds = 0;
    // Age and move the live ones first: particles born in this step start where they are born.
    std::erase_if(_particles, [&](Particle& p) {
        p.age += pSeconds;
        if (p.age >= p.lifetime) return true;
        // Velocity changes before position, so this step's gravity already affects this step's
        // move.
        p.velocity = p.velocity + _settings.gravity * pSeconds;
        p.position = p.position + p.velocity * pSeconds;
        return false;
    });
    // Configure allows a duration of 0; without the floor a looping cycle would use up no time and
    // the loop below would not end.
    float duration = std::max(_settings.duration, SHORTEST_CYCLE);
    float remaining = pSeconds;
    // One pass per cycle touched. With a duration of 5, a cycle time of 4.5 and a step of 2, the
    // first pass ends the cycle with 0.5 and the second runs 1.5 into the next.
    while (_playing) {
        if (!_cycleStarted) {
            _cycleStarted = true;
            for (const Burst& burst : _settings.bursts)
                if (burst.time <= 0) Emit(burst.count);
        }
        bool ends = remaining >= duration - _cycleTime;
        float step = ends ? duration - _cycleTime : remaining;
        // Takes the exact duration at the end, so a burst timed right there is not missed through
        // rounding.
        float to = ends ? duration : _cycleTime + step;
        EmitBursts(_cycleTime, to);
        // Counted from the cycle's start, so that summed steps never lose a particle to rounding.
        int due = static_cast<int>(std::floor(static_cast<double>(_settings.rate) * to + 1e-4));
        Emit(due - _emittedInCycle);
        // Particles refused by the limit still count as emitted, so they are not made up later.
        // The max keeps the count from falling if the rate is lowered during a cycle.
        _emittedInCycle = std::max(_emittedInCycle, due);
        _cycleTime = to;
        remaining -= step;
        if (ends) {
            if (_settings.loop) {
                _cycleTime = 0;
                _emittedInCycle = 0;
                _cycleStarted = false;
            } else {
                _playing = false;
            }
        }
        // When a step ends exactly with a looping cycle, the next cycle's bursts at time 0 wait
        // for the next call.
        if (remaining <= 0) break;
    }
}

float ParticleSystem::SizeOf(const Particle& pParticle) const {
    // A particle without a lifetime is treated as at its end, which avoids dividing by zero.
    float t = pParticle.lifetime > 0 ? std::clamp(pParticle.age / pParticle.lifetime, 0.0f, 1.0f) : 1;
    return pParticle.startSize * Evaluate(_settings.sizeOverLife, t, 1.0f);
}

Color ParticleSystem::ColorOf(const Particle& pParticle) const {
    float t = pParticle.lifetime > 0 ? std::clamp(pParticle.age / pParticle.lifetime, 0.0f, 1.0f) : 1;
    Color color = _settings.color * Evaluate(_settings.colorOverLife, t, Color{1, 1, 1, 1});
    // Scales alpha alone, on top of the alpha the colour keys left.
    color.a *= Evaluate(_settings.opacityOverLife, t, 1.0f);
    return color;
}

std::optional<Rect> ParticleSystem::Bounds() const {
    if (_particles.empty()) return std::nullopt;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Particle& p : _particles) {
        // The position is the centre of the square. Size keys may be negative, and fabs keeps the
        // box from turning inside out.
        float half = std::fabs(SizeOf(p)) / 2;
        x0 = std::min(x0, p.position.x - half);
        y0 = std::min(y0, p.position.y - half);
        x1 = std::max(x1, p.position.x + half);
        y1 = std::max(y1, p.position.y + half);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

void ParticleSystem::Awake() {
    if (_settings.playOnAwake) Play();
}

void ParticleSystem::Update() {
    // Tested before the step, so the frame in which the last particle dies still marks the area
    // and its picture is removed. An idle system marks nothing.
    if (!isAlive()) return;
    Simulate(Time::deltaTime());
    AreaChanges::Mark(gameObject());  // particles draw only where they were and are
}

bool ParticleSystem::Configure(const Props& pProps, std::string* pError) {
    // Each current value serves as the default, so absent keys keep their settings.
    Settings& s = _settings;
    s.duration = std::max(0.0f, static_cast<float>(pProps.Number("duration", s.duration)));
    s.loop = pProps.Bool("loop", s.loop);
    s.playOnAwake = pProps.Bool("playOnAwake", s.playOnAwake);
    s.rate = std::max(0.0f, static_cast<float>(pProps.Number("rate", s.rate)));
    s.maxParticles = std::max(0, pProps.Int("maxParticles", s.maxParticles));
    s.emitterSize = pProps.GetVec2("emitterSize", s.emitterSize);
    s.direction = static_cast<float>(pProps.Number("direction", s.direction));
    s.spread = static_cast<float>(pProps.Number("spread", s.spread));
    s.gravity = pProps.GetVec2("gravity", s.gravity);
    s.sprite = pProps.String("sprite", s.sprite);
    if (pProps.Has("bursts")) {
        s.bursts.clear();
        for (const Props& burst : pProps.Array("bursts")) {
            if (!burst.IsObject() || !burst.Has("count")) {
                if (pError) *pError = "'bursts' are [{\"time\": seconds, \"count\": particles}]";
                return false;
            }
            // Without a time the burst fires as each cycle starts; a negative count becomes 0.
            s.bursts.push_back({static_cast<float>(burst.Number("time", 0)), std::max(0, burst.Int("count"))});
        }
    }
    if (!ReadRange(pProps, "lifetime", &s.lifetime, pError) || !ReadRange(pProps, "speed", &s.speed, pError) ||
        !ReadRange(pProps, "size", &s.size, pError))
        return false;
    if (!UiProps::ColorKey(pProps, "color", &s.color, pError)) return false;
    auto number = [](const Props& pKey, float* pOut) {
        *pOut = static_cast<float>(pKey.Number("value"));
        return true;
    };
    auto colour = [pError](const Props& pKey, Color* pOut) { return UiProps::ColorKey(pKey, "color", pOut, pError); };
    // Stops at the first list that fails, leaving that one and the later ones unchanged.
    return ReadKeys(pProps, "sizeOverLife", "value", &s.sizeOverLife, pError, number) &&
           ReadKeys(pProps, "opacityOverLife", "value", &s.opacityOverLife, pError, number) &&
           ReadKeys(pProps, "colorOverLife", "color", &s.colorOverLife, pError, colour);
}

}  // namespace Engine
