#pragma once
// The synthesiser's building blocks: a stereo buffer, a sine table, noise, envelopes, a
// state-variable filter, a small reverb and the finishing steps (loop folding, fades, peak).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace SoundGen {

constexpr int RATE = 44100;
constexpr double TWO_PI = 6.283185307179586;

struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(size_t pFrames = 0) : left(pFrames, 0.0f), right(pFrames, 0.0f) {}
    size_t Frames() const { return left.size(); }
    void Add(size_t pAt, float pSample, float pPan) {
        if (pAt >= left.size()) return;
        // Constant-power pan, -1 (left) .. 1 (right).
        float angle = (pPan + 1) * 0.25f * 3.14159265f;
        left[pAt] += pSample * std::cos(angle) * 1.41421356f;
        right[pAt] += pSample * std::sin(angle) * 1.41421356f;
    }
};

// Where a voice writes: the dry mix and, scaled by the send amount, the reverb's input.
struct Sink {
    Stereo* dry = nullptr;
    Stereo* send = nullptr;
    float sendAmount = 0;
    float pan = 0;
    void Add(size_t pAt, float pSample) const {
        dry->Add(pAt, pSample, pan);
        if (send && sendAmount > 0) send->Add(pAt, pSample * sendAmount, pan);
    }
};

// sin(2 pi x) for a phase x in turns, from a table.
float Sine(double pTurns);

// Deterministic noise, the same for the same seed.
class Rng {
public:
    explicit Rng(uint64_t pSeed) : _state(pSeed * 2654435761u + 0x9E3779B97F4A7C15ull) {}
    uint64_t Next() {
        _state ^= _state << 13;
        _state ^= _state >> 7;
        _state ^= _state << 17;
        return _state;
    }
    float Uniform() { return static_cast<float>(Next() >> 40) / static_cast<float>(1 << 24); }  // [0, 1)
    float Bipolar() { return Uniform() * 2 - 1; }
    int Below(int pCount) {
        return pCount > 0 ? static_cast<int>(Next() % static_cast<uint64_t>(pCount)) : 0;
    }

private:
    uint64_t _state;
};

// Attack (linear), hold, exponential decay towards the sustain level, and after the note's
// duration a linear release. A duration below 0 never releases.
struct Envelope {
    float attack = 0.005f;
    float hold = 0;
    float decay = 0.2f;  // time constant, seconds
    float sustain = 0;
    float duration = -1;
    float release = 0.05f;
    float At(float pSeconds) const;
    // Where the sound has faded out for good (or pLimit when it never does).
    float End(float pLimit) const;
};

// Zavalishin's topology-preserving state-variable filter; the cutoff may change every sample.
class Svf {
public:
    enum class Mode { LowPass, HighPass, BandPass };
    Svf(Mode pMode, float pQ) : _mode(pMode), _k(1.0f / std::max(pQ, 0.1f)) {}
    float Process(float pIn, float pCutoff);

private:
    Mode _mode;
    float _k;
    float _ic1 = 0, _ic2 = 0;
};

// Freeverb's combs and all-passes, stereo.
void Reverb(const Stereo& pIn, Stereo& pOut, float pRoomSize, float pDamping);

// Adds what rings past pLength onto the start (as the previous time round would), so the
// first pLength frames repeat without a seam; then cuts to pLength.
void FoldLoop(Stereo& pSound, size_t pLength);
void FadeEdges(Stereo& pSound, float pInSeconds, float pOutSeconds);
// Scales so the highest sample reaches pPeakDb (dBFS); silence stays silence.
void Normalise(Stereo& pSound, float pPeakDb);

// Equal temperament: "A4" = 440 Hz; "C#5", "Bb3".
double NoteFrequency(const char* pName);
inline double Transpose(double pFrequency, double pSemitones) {
    return pFrequency * std::pow(2.0, pSemitones / 12.0);
}

}  // namespace SoundGen
