/*
 * Computes and shapes the samples of synthesised sounds. Oscillator, envelope and filter are
 * called sample by sample, while the reverb, loop and level steps run over whole stereo buffers.
 * Filters and delay lines carry state between calls, so samples must be fed in time order. Folding
 * a loop sums samples and can raise the peak, so levels are best set after it.
 */
#include "tools/soundgen/Dsp.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace SoundGen {

namespace {

constexpr int TABLE = 4096;

// Built on first use. The extra last entry lets Sine read t[i + 1] at i = 4095 without wrapping.
const std::array<float, TABLE + 1>& SineTable() {
    static const auto table = [] {
        std::array<float, TABLE + 1> t{};
        for (int i = 0; i <= TABLE; ++i) t[i] = static_cast<float>(std::sin(TWO_PI * i / TABLE));
        return t;
    }();
    return table;
}

// A feedback delay: _at marks the oldest sample, which must be read before it is overwritten. The
// length must not be 0.
class Comb {
public:
    explicit Comb(size_t pLength) : _buffer(pLength, 0.0f) {}
    float Process(float pIn, float pFeedback, float pDamping) {
        float out = _buffer[_at];
        // A one-pole low-pass in the loop: damping 0 repeats the echo unchanged, higher values
        // dull each repeat more.
        _store = out * (1 - pDamping) + _store * pDamping;
        _buffer[_at] = pIn + _store * pFeedback;
        _at = (_at + 1) % _buffer.size();
        return out;
    }

private:
    std::vector<float> _buffer;
    size_t _at = 0;
    float _store = 0;
};

class AllPass {
public:
    explicit AllPass(size_t pLength) : _buffer(pLength, 0.0f) {}
    float Process(float pIn) {
        float delayed = _buffer[_at];
        float out = delayed - pIn;
        _buffer[_at] = pIn + delayed * 0.5f;
        _at = (_at + 1) % _buffer.size();
        return out;
    }

private:
    std::vector<float> _buffer;
    size_t _at = 0;
};

// Adds to pOut, which must be at least as long as pIn. The tail stops where pIn ends, so the input
// needs trailing silence to let it ring out.
void ReverbChannel(const std::vector<float>& pIn, std::vector<float>& pOut, int pSpread, float pRoomSize,
                   float pDamping) {
    std::vector<Comb> combs;
    for (int length : {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617}) combs.emplace_back(length + pSpread);
    std::vector<AllPass> passes;
    for (int length : {556, 441, 341, 225}) passes.emplace_back(length + pSpread);
    // Room size 0 gives 0.7 and 1 gives 0.98; at 1 or more the echoes would no longer die away.
    float feedback = 0.7f + 0.28f * pRoomSize;
    for (size_t i = 0; i < pIn.size(); ++i) {
        float in = pIn[i] * 0.015f;
        float sum = 0;
        for (Comb& comb : combs) sum += comb.Process(in, feedback, pDamping);
        for (AllPass& pass : passes) sum = pass.Process(sum);
        pOut[i] += sum;
    }
}

}  // namespace

float Sine(double pTurns) {
    // Floor also wraps negative phases: -0.25 turns becomes 0.75, entry 3072, which is -1.
    double frac = pTurns - std::floor(pTurns);
    double at = frac * TABLE;
    int i = static_cast<int>(at);
    float f = static_cast<float>(at - i);
    const auto& t = SineTable();
    return t[i] + (t[i + 1] - t[i]) * f;
}

float Envelope::At(float pSeconds) const {
    if (pSeconds < 0) return 0;
    float level;
    // With attack 0 this branch is never entered, so nothing is divided by zero.
    if (pSeconds < attack)
        level = pSeconds / attack;
    else if (pSeconds < attack + hold)
        level = 1;
    else
        level = sustain + (1 - sustain) * std::exp(-(pSeconds - attack - hold) / std::max(decay, 1e-4f));
    // A negative duration means no release. With duration 1 and release 0.5, the level at 1.25 s
    // is halved.
    if (duration >= 0 && pSeconds > duration) {
        float past = pSeconds - duration;
        level *= past >= release ? 0.0f : 1 - past / std::max(release, 1e-4f);
    }
    return level;
}

float Envelope::End(float pLimit) const {
    float end = pLimit;
    if (duration >= 0) end = std::min(end, duration + release);
    // An exponential decay to nothing is inaudible (-80 dB) after about nine time constants.
    if (sustain <= 0) end = std::min(end, attack + hold + decay * 9.2f);
    return end;
}

float Svf::Process(float pIn, float pCutoff) {
    // The tangent runs to infinity at half the sample rate, so the cutoff is held below that.
    float g = std::tan(3.14159265f * std::clamp(pCutoff, 10.0f, RATE * 0.45f) / RATE);
    float a1 = 1 / (1 + g * (g + _k));
    float a2 = g * a1;
    float a3 = g * a2;
    float v3 = pIn - _ic2;
    float v1 = a1 * _ic1 + a2 * v3;
    float v2 = _ic2 + a2 * _ic1 + a3 * v3;
    _ic1 = 2 * v1 - _ic1;
    _ic2 = 2 * v2 - _ic2;
    switch (_mode) {
        case Mode::LowPass:
            return v2;
        case Mode::BandPass:
            return v1;
        case Mode::HighPass:
            return pIn - _k * v1 - v2;
    }
    return v2;
}

void Reverb(const Stereo& pIn, Stereo& pOut, float pRoomSize, float pDamping) {
    ReverbChannel(pIn.left, pOut.left, 0, pRoomSize, pDamping);
    // Delays 23 samples longer make the right tail differ from the left, which widens the sound.
    ReverbChannel(pIn.right, pOut.right, 23, pRoomSize, pDamping);
}

// Wraps the tail onto the start so a loop repeats without a cut: with pLength 100, frame 250 is
// added to frame 50. pLength must not be 0; a shorter sound is padded with silence.
void FoldLoop(Stereo& pSound, size_t pLength) {
    for (size_t i = pLength; i < pSound.Frames(); ++i) {
        pSound.left[i % pLength] += pSound.left[i];
        pSound.right[i % pLength] += pSound.right[i];
    }
    pSound.left.resize(pLength);
    pSound.right.resize(pLength);
}

void FadeEdges(Stereo& pSound, float pInSeconds, float pOutSeconds) {
    size_t frames = pSound.Frames();
    size_t in = std::min(frames, static_cast<size_t>(pInSeconds * RATE));
    size_t out = std::min(frames, static_cast<size_t>(pOutSeconds * RATE));
    for (size_t i = 0; i < in; ++i) {
        float g = static_cast<float>(i) / in;
        pSound.left[i] *= g;
        pSound.right[i] *= g;
    }
    for (size_t i = 0; i < out; ++i) {
        // A raised-cosine tail: no corner where the fade begins.
        float g = 0.5f - 0.5f * std::cos(3.14159265f * static_cast<float>(i) / out);
        pSound.left[frames - 1 - i] *= g;
        pSound.right[frames - 1 - i] *= g;
    }
}

void Normalise(Stereo& pSound, float pPeakDb) {
    float peak = 0;
    // One peak for both channels keeps their balance.
    for (size_t i = 0; i < pSound.Frames(); ++i)
        peak = std::max({peak, std::fabs(pSound.left[i]), std::fabs(pSound.right[i])});
    if (peak <= 0) return;
    float gain = std::pow(10.0f, pPeakDb / 20.0f) / peak;
    for (size_t i = 0; i < pSound.Frames(); ++i) {
        pSound.left[i] *= gain;
        pSound.right[i] *= gain;
    }
}

double NoteFrequency(const char* pName) {
    static const int OFFSETS[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (!pName || !std::isalpha(static_cast<unsigned char>(pName[0]))) return 0;
    int semitone = OFFSETS[(std::toupper(static_cast<unsigned char>(pName[0])) - 'A') % 7];
    const char* rest = pName + 1;
    for (; *rest == '#' || *rest == 'b'; ++rest) semitone += *rest == '#' ? 1 : -1;
    int octave = std::atoi(rest);
    // "A4" gives 5 * 12 + 9 = 69, hence 440 Hz. Without digits the octave is 0.
    int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

}  // namespace SoundGen
