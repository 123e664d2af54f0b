/*
 * Synthesises instrument notes and drum hits and adds them to a Sink. PlayVoice looks up a Shape
 * by name and Additive sums its sine partials under an envelope. PlayDrum builds small functions
 * for tone and noise, which Hit calls once per frame with the time and a fresh noise value. Those
 * functions keep their phase or filter state between calls, so they are made anew for each hit and
 * must be called in frame order. Both Play functions ignore unknown names, so callers check with
 * IsVoice or IsDrum first.
 */
#include "tools/soundgen/Voices.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace SoundGen {

namespace {

struct Partial {
    // Multiple of the note's frequency; values that are not whole, such as the bell's 2.76, give a
    // metallic or wooden sound.
    double ratio;
    float gain;
    float decay;  // time constant in seconds; 0 holds
};

// The table below fills this by position, so the order of the fields matters.
struct Shape {
    std::vector<Partial> partials;
    Envelope envelope;
    float ringAfterRelease = 0;  // seconds the sound may ring past the held duration
    float vibratoRate = 0, vibratoSemitones = 0, vibratoDelay = 0;
    float breath = 0;  // lowpassed noise mixed in, relative level
    // One full copy of the sound is played per entry. The list must not be empty, as the gain is
    // divided by its size.
    std::vector<double> detuneCents = {0};
};

// Rounds to the nearest frame; times before 0 start at frame 0.
size_t FrameOf(float pSeconds) {
    return pSeconds <= 0 ? 0 : static_cast<size_t>(pSeconds * RATE + 0.5f);
}

void Additive(const Sink& pSink, const Note& pNote, const Shape& pShape, Rng& pRng) {
    size_t first = FrameOf(pNote.start);
    size_t total = pSink.dry->Frames();
    // Also keeps total - first below from wrapping round, since both are unsigned.
    if (first >= total) return;
    Envelope envelope = pShape.envelope;
    // The release waits for the extra ring: a 0.2 s "pluck" starts to fade at 0.2 + 0.35 = 0.55 s.
    envelope.duration = pNote.duration + pShape.ringAfterRelease;
    float end = envelope.End(static_cast<float>(total - first) / RATE);
    size_t frames = std::min(total - first, static_cast<size_t>(end * RATE) + 1);
    // Shares the level among the detuned copies, so that adding copies does not make the voice
    // louder.
    float copyGain = 1.0f / static_cast<float>(pShape.detuneCents.size());
    for (double cents : pShape.detuneCents) {
        double base = pNote.frequency * std::pow(2.0, cents / 1200.0);
        std::vector<double> phase(pShape.partials.size(), 0);
        std::vector<float> amp(pShape.partials.size()), fall(pShape.partials.size());
        for (size_t k = 0; k < pShape.partials.size(); ++k) {
            const Partial& p = pShape.partials[k];
            // Partials too high for the sample rate are muted to avoid aliasing: the "celesta"
            // partial at ratio 10 is silent for a 3000 Hz note. A phase is still drawn for them,
            // so the number of these draws does not depend on the pitch.
            bool audible = base * p.ratio < RATE * 0.45;
            amp[k] = audible ? p.gain : 0.0f;
            // The decay as a factor per frame, which brings the partial to about 37 % after its
            // time constant.
            fall[k] = p.decay > 0 ? std::exp(-1.0f / (p.decay * RATE)) : 1.0f;
            phase[k] = pRng.Uniform();  // free phases: no two notes start alike
        }
        float breathState = 0;
        for (size_t n = 0; n < frames; ++n) {
            float t = static_cast<float>(n) / RATE;
            float level = envelope.At(t) * pNote.velocity * copyGain;
            double vibrato = 1;
            // The vibrato's own phase starts at 0 when the delay is over, so the pitch does not
            // jump.
            if (pShape.vibratoRate > 0 && t > pShape.vibratoDelay)
                vibrato = std::pow(2.0, pShape.vibratoSemitones / 12.0 *
                                            Sine(pShape.vibratoRate * (t - pShape.vibratoDelay)));
            float sum = 0;
            for (size_t k = 0; k < phase.size(); ++k) {
                // Amplitudes do not grow again, so a partial that has become inaudible can be
                // skipped from here on.
                if (amp[k] < 1e-5f) continue;
                sum += Sine(phase[k]) * amp[k];
                phase[k] += base * pShape.partials[k].ratio * vibrato / RATE;
                amp[k] *= fall[k];
            }
            if (pShape.breath > 0) {
                // Smooths the noise by moving 35 % of the way to each new value, which takes off
                // the highest frequencies.
                breathState += (pRng.Bipolar() - breathState) * 0.35f;
                sum += breathState * pShape.breath;
            }
            pSink.Add(first + n, sum * level);
        }
    }
}

// Gain falls as k to the power -pRolloff, and the decay time shortens likewise. For "pluck" the
// second harmonic has gain 0.41 and decays in 0.63 s, against 1 and 1.1 s for the first. A pDecay
// of 0 makes the partials hold.
std::vector<Partial> Harmonics(int pCount, float pRolloff, float pDecay = 0, float pDecayRolloff = 0) {
    std::vector<Partial> partials;
    for (int k = 1; k <= pCount; ++k)
        partials.push_back({static_cast<double>(k), std::pow(static_cast<float>(k), -pRolloff),
                            pDecay > 0 ? pDecay * std::pow(static_cast<float>(k), -pDecayRolloff) : 0.0f});
    return partials;
}

// Leaves the duration unset; Additive fills it in for each note.
Envelope Env(float pAttack, float pDecay, float pSustain, float pRelease, float pHold = 0) {
    Envelope e;
    e.attack = pAttack;
    e.hold = pHold;
    e.decay = pDecay;
    e.sustain = pSustain;
    e.release = pRelease;
    return e;
}

const std::map<std::string, Shape>& Shapes() {
    // Built on the first call and shared by later ones.
    static const std::map<std::string, Shape> shapes = [] {
        std::map<std::string, Shape> s;
        // For the plucked and struck voices the envelope sustains at 1 and the partials' own
        // decays shape the sound, the higher ones fading sooner.
        s["pluck"] = {Harmonics(10, 1.3f, 1.1f, 0.8f), Env(0.002f, 10, 1, 0.2f), 0.35f};
        s["oud"] = {{{1, 1, 0.9f},
                     {2, 0.8f, 0.6f},
                     {3, 0.55f, 0.4f},
                     {4, 0.3f, 0.25f},
                     {5, 0.2f, 0.18f},
                     {6, 0.1f, 0.12f}},
                    Env(0.002f, 10, 1, 0.15f),
                    0.25f};
        s["bell"] = {
            {{1, 1, 1.8f}, {2, 0.45f, 1.1f}, {2.76, 0.35f, 0.8f}, {4.07, 0.18f, 0.45f}, {5.4, 0.12f, 0.3f}},
            Env(0.002f, 10, 1, 0.5f),
            1.0f};
        s["celesta"] = {{{1, 1, 1.0f}, {4, 0.25f, 0.3f}, {10, 0.08f, 0.1f}}, Env(0.002f, 10, 1, 0.3f), 0.6f};
        s["marimba"] = {
            {{1, 1, 0.45f}, {3.93, 0.3f, 0.09f}, {9.2, 0.08f, 0.03f}}, Env(0.001f, 10, 1, 0.1f), 0.2f};
        // Here the partials hold, with a decay of 0, and the envelope does the shaping.
        Shape flute{{{1, 1, 0}, {2, 0.22f, 0}, {3, 0.08f, 0}, {4, 0.03f, 0}}, Env(0.06f, 0.5f, 0.8f, 0.12f)};
        flute.vibratoRate = 5;
        flute.vibratoSemitones = 0.15f;
        flute.vibratoDelay = 0.25f;
        flute.breath = 0.04f;
        s["flute"] = flute;
        Shape organ{{{1, 0.7f, 0}, {2, 0.45f, 0}, {3, 0.3f, 0}, {4, 0.2f, 0}, {5, 0.12f, 0}, {6, 0.08f, 0}},
                    Env(0.03f, 0.3f, 0.9f, 0.08f)};
        // Two copies 12 cents apart beat against each other, about three times a second at 440 Hz.
        organ.detuneCents = {-6, 6};
        s["organ"] = organ;
        std::vector<Partial> brass = Harmonics(4, 1.0f);
        // Fourteen fading harmonics are laid over four that hold, so the note starts bright and
        // mellows with a time constant of 0.22 s.
        for (Partial p : Harmonics(14, 1.0f)) brass.push_back({p.ratio, p.gain * 0.6f, 0.22f});
        s["brass"] = {brass, Env(0.04f, 0.4f, 0.85f, 0.1f)};
        std::vector<Partial> square;
        for (int k = 1; k <= 15; k += 2)
            square.push_back({static_cast<double>(k), std::pow(static_cast<float>(k), -1.3f), 0});
        s["square"] = {square, Env(0.005f, 0.3f, 0.55f, 0.05f)};
        Shape pad{Harmonics(8, 1.6f), Env(0.5f, 1.0f, 0.85f, 0.9f)};
        pad.detuneCents = {-9, 0, 9};
        s["pad"] = pad;
        s["bass"] = {{{1, 1, 0}, {2, 0.35f, 0}, {3, 0.12f, 0}}, Env(0.005f, 0.35f, 0.55f, 0.06f)};
        return s;
    }();
    return shapes;
}

// A hit drawn by a per-sample function of time and noise.
void Hit(const Sink& pSink, float pStart, float pSeconds, float pVelocity,
         const std::function<float(float, float)>& pAt, Rng& pRng) {
    size_t first = FrameOf(pStart);
    // The inner minimum stops the unsigned subtraction from wrapping when a hit starts after the
    // end of the buffer; it then has no frames.
    size_t frames = std::min(pSink.dry->Frames() - std::min(first, pSink.dry->Frames()),
                             static_cast<size_t>(pSeconds * RATE));
    for (size_t n = 0; n < frames; ++n) {
        float t = static_cast<float>(n) / RATE;
        float fade = n + 64 > frames ? static_cast<float>(frames - n) / 64 : 1.0f;  // no click at the cut
        // Noise is drawn even for drums that do not use it, so the draws depend on the hit's
        // length and not on its sound.
        pSink.Add(first + n, pAt(t, pRng.Bipolar()) * pVelocity * fade);
    }
}

// A sine whose frequency glides exponentially from pFrom to pTo with time constant pGlide.
std::function<float(float, float)> Sweep(float pFrom, float pTo, float pGlide, float pDecay) {
    // The phase lives behind a shared pointer because the function object is copied, and its
    // captures are constant inside the lambda. Copies share the phase, so one object serves one
    // hit.
    auto phase = std::make_shared<double>(0);
    return [=](float t, float) {
        // The kick goes from 120 towards 45 Hz; after its glide time of 0.035 s it is at 45 + 75 *
        // 0.37, about 73 Hz.
        float f = pTo + (pFrom - pTo) * std::exp(-t / pGlide);
        float s = Sine(*phase) * std::exp(-t / pDecay);
        *phase += f / RATE;
        return s;
    };
}

std::function<float(float, float)> FilteredNoise(Svf::Mode pMode, float pCutoff, float pQ, float pDecay,
                                                 float pAttack = 0) {
    // Shared for the same reason as the phase in Sweep: the filter must remember its state from
    // frame to frame.
    auto filter = std::make_shared<Svf>(pMode, pQ);
    return [=](float t, float noise) {
        float rise = pAttack > 0 && t < pAttack ? t / pAttack : 1.0f;
        return filter->Process(noise, pCutoff) * std::exp(-t / pDecay) * rise;
    };
}

}  // namespace

bool IsVoice(const std::string& pName) {
    return Shapes().count(pName) != 0;
}

void PlayVoice(const std::string& pName, const Sink& pSink, const Note& pNote, Rng& pRng) {
    auto it = Shapes().find(pName);
    if (it != Shapes().end()) Additive(pSink, pNote, it->second, pRng);
}

// A name listed here needs a branch in PlayDrum, or it passes the check and plays nothing.
bool IsDrum(const std::string& pName) {
    static const char* NAMES[] = {"kick", "snare", "clap", "hat", "openhat", "shaker",
                                  "tick", "block", "dum",  "tek", "tom"};
    for (const char* name : NAMES)
        if (pName == name) return true;
    return false;
}

void PlayDrum(const std::string& pName, const Sink& pSink, float pStart, float pVelocity, Rng& pRng) {
    using M = Svf::Mode;
    if (pName == "kick") {
        // The falling tone is the body; a burst of noise that fades within a few milliseconds adds
        // the click of the beater.
        auto body = Sweep(120, 45, 0.035f, 0.18f);
        Hit(
            pSink, pStart, 0.5f, pVelocity,
            [=](float t, float n) { return body(t, n) + n * 0.25f * std::exp(-t / 0.003f); }, pRng);
    } else if (pName == "snare") {
        auto tone = Sweep(200, 180, 0.02f, 0.06f);
        auto noise = FilteredNoise(M::BandPass, 2000, 0.8f, 0.12f);
        Hit(
            pSink, pStart, 0.35f, pVelocity,
            [=](float t, float n) { return tone(t, n) * 0.5f + noise(t, n) * 1.4f; }, pRng);
    } else if (pName == "clap") {
        // A decay of 10 s is practically level over the 0.35 s of the hit, so the bursts below do
        // the shaping.
        auto noise = FilteredNoise(M::BandPass, 1200, 1.2f, 10.0f);
        Hit(
            pSink, pStart, 0.35f, pVelocity,
            [=](float t, float n) {
                // Three quick bursts 11 ms apart, followed by a softer tail, sound like several
                // hands together.
                float bursts = 0;
                for (float at : {0.0f, 0.011f, 0.022f})
                    if (t >= at) bursts += std::exp(-(t - at) / 0.006f);
                return noise(t, n) * (bursts + std::exp(-t / 0.09f) * 0.6f) * 1.5f;
            },
            pRng);
    } else if (pName == "hat" || pName == "openhat") {
        // The two hats differ only in how long they last and how fast they decay.
        Hit(pSink, pStart, pName == "hat" ? 0.15f : 0.6f, pVelocity,
            FilteredNoise(M::HighPass, 7000, 0.7f, pName == "hat" ? 0.025f : 0.15f), pRng);
    } else if (pName == "shaker") {
        Hit(pSink, pStart, 0.15f, pVelocity, FilteredNoise(M::BandPass, 6500, 1.5f, 0.035f, 0.008f), pRng);
    } else if (pName == "tick") {
        // Equal start and end frequencies give a steady pitch. The glide time then has no effect,
        // but it still divides and must not be 0.
        auto high = Sweep(2600, 2600, 1, 0.004f);
        auto low = Sweep(1300, 1300, 1, 0.01f);
        Hit(
            pSink, pStart, 0.06f, pVelocity, [=](float t, float n) { return high(t, n) + low(t, n) * 0.5f; },
            pRng);
    } else if (pName == "block") {
        auto a = Sweep(880, 880, 1, 0.025f);
        auto b = Sweep(1870, 1870, 1, 0.015f);
        Hit(
            pSink, pStart, 0.15f, pVelocity, [=](float t, float n) { return a(t, n) + b(t, n) * 0.4f; },
            pRng);
    } else if (pName == "dum") {
        Hit(pSink, pStart, 0.6f, pVelocity, Sweep(160, 90, 0.03f, 0.2f), pRng);
    } else if (pName == "tek") {
        // A short burst of high noise carries the attack, over a quieter steady tone that rings
        // slightly longer.
        auto noise = FilteredNoise(M::HighPass, 2500, 0.7f, 0.02f);
        auto tone = Sweep(620, 620, 1, 0.03f);
        Hit(
            pSink, pStart, 0.2f, pVelocity, [=](float t, float n) { return noise(t, n) + tone(t, n) * 0.4f; },
            pRng);
    } else if (pName == "tom") {
        // Like "dum" but higher, with a slower glide and a longer decay.
        Hit(pSink, pStart, 0.6f, pVelocity, Sweep(200, 140, 0.05f, 0.25f), pRng);
    }
}

}  // namespace SoundGen
