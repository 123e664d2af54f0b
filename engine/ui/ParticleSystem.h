#pragma once
// A 2D particle emitter drawn by the renderer in its object's place in the draw order. Particles
// live in the object's own space, measured from its pivot (so they move, turn and scale with the
// object and everything above it), are simulated in Update on the scaled clock, and take every
// random choice from the engine's one generator, so a seeded run repeats exactly. Each is drawn
// as the sprite (or a filled square without one) in its colour and opacity over its life.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace Engine {

class ParticleSystem : public Component {
public:
    struct Particle {
        Vec2 position;  // canvas units from the pivot
        Vec2 velocity;  // canvas units per second
        float age = 0;
        float lifetime = 1;
        float startSize = 10;
    };
    struct Burst {
        float time = 0;  // seconds into each cycle
        int count = 0;
    };
    template <class T>
    struct Key {
        float t = 0;  // 0 at birth, 1 at death
        T value{};
    };

    struct Settings {
        // Emission
        float duration = 5;      // one cycle, seconds
        bool loop = true;        // start another cycle when one ends
        bool playOnAwake = true;
        float rate = 10;         // particles per second
        std::vector<Burst> bursts;
        int maxParticles = 1000;
        Vec2 emitterSize;        // a box around the pivot particles start in ({0, 0}: the pivot)
        // Each particle
        Vec2 lifetime{1, 1};     // min, max seconds
        Vec2 speed{100, 100};    // min, max canvas units per second
        float direction = 90;    // degrees counter-clockwise from +x (90: up)
        float spread = 0;        // degrees: the whole width of the cone around the direction
        Vec2 gravity;            // canvas units per second squared
        Vec2 size{10, 10};       // min, max start size, canvas units
        Color color{1, 1, 1, 1};
        std::vector<Key<float>> sizeOverLife;     // multiplies the start size
        std::vector<Key<float>> opacityOverLife;  // multiplies the opacity
        std::vector<Key<Color>> colorOverLife;    // multiplies the colour
        std::string sprite;
    };
    Settings& settings() { return _settings; }
    const Settings& settings() const { return _settings; }

    // Starts a cycle from its beginning (again if playing); live particles stay.
    void Play();
    // Emission stops; live particles finish their lives.
    void Stop();
    // Removes every live particle.
    void Clear();
    // Emits pCount particles now.
    void Emit(int pCount);
    // Advances the particles (and emission, while playing) by pSeconds.
    void Simulate(float pSeconds);

    bool isPlaying() const { return _playing; }
    // Playing or with particles alive.
    bool isAlive() const { return _playing || !_particles.empty(); }
    size_t particleCount() const { return _particles.size(); }
    const std::vector<Particle>& particles() const { return _particles; }

    // A particle's look at its age: size (canvas units) and colour with opacity.
    float SizeOf(const Particle& pParticle) const;
    Color ColorOf(const Particle& pParticle) const;
    // The box around the live particles at their current sizes, from the pivot; nullopt when none.
    std::optional<Rect> Bounds() const;

    // "duration", "loop", "playOnAwake", "rate", "bursts" ([{"time", "count"}]), "maxParticles",
    // "emitterSize", "lifetime", "speed", "size" (a number or [min, max]), "direction",
    // "spread", "gravity", "color", "sizeOverLife", "opacityOverLife" ([{"t", "value"}]),
    // "colorOverLife" ([{"t", "color"}]), "sprite".
    bool Configure(const Props& pProps, std::string* pError) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void EmitBursts(float pFrom, float pTo);
    void Spawn();

    Settings _settings;
    std::vector<Particle> _particles;
    bool _playing = false;
    bool _cycleStarted = false;  // bursts at time 0 of the current cycle have fired
    float _cycleTime = 0;
    int _emittedInCycle = 0;  // by the rate, in the current cycle
};

}  // namespace Engine
