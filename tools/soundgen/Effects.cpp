/*
 * Renders one sound effect from a JSON recipe. Every layer is played once for each time in its
 * "at" list and added to a shared dry mix and, scaled, to a shared reverb input; tones and noise
 * are made here by Sweep, while notes and drum hits go to PlayVoice and PlayDrum. One random
 * generator serves the layers in recipe order, so moving a noisy layer also changes the noise of
 * those after it. Reverb, loop folding or fading, and peak scaling follow once the layers are
 * done, in that order.
 */
#include "tools/soundgen/Effects.h"

#include <nlohmann/json.hpp>

#include "tools/soundgen/RecipeFields.h"
#include "tools/soundgen/Voices.h"

namespace SoundGen {

namespace {

// One cycle of a band-limited wave at phase pTurns, for a fundamental of pFrequency.
float Wave(const std::string& pWave, double pTurns, double pFrequency) {
    if (pWave == "sine") return Sine(pTurns);
    // Harmonics above 0.45 of the sample rate are left out because they would alias: at 1000 Hz
    // the limit is 19845 / 1000, so 19 harmonics. The fundamental is kept at any pitch.
    int limit = std::max(1, static_cast<int>(RATE * 0.45 / std::max(pFrequency, 1.0)));
    float sum = 0;
    if (pWave == "saw") {
        for (int k = 1; k <= std::min(limit, 40); ++k) sum += Sine(pTurns * k) / k;
        return sum * 0.6f;
    }
    bool triangle = pWave == "triangle";
    // Only odd harmonics are summed. The triangle alternates their sign and divides by k squared;
    // any other name that gets here plays as a square wave.
    for (int k = 1, sign = 1; k <= std::min(limit, 39); k += 2, sign = -sign)
        sum += triangle ? sign * Sine(pTurns * k) / static_cast<float>(k * k) : Sine(pTurns * k) / k;
    return sum * (triangle ? 0.81f : 0.9f);
}

struct FilterSpec {
    bool on = false;
    Svf::Mode mode = Svf::Mode::LowPass;
    float cutoff = 1000, cutoffEnd = 1000, q = 0.7f, sweep = 0.1f;
    // The cutoff moves by equal ratios in equal times, then stays at cutoffEnd. From 1000 to 4000
    // over 0.1 s it passes 2000 at 0.05 s.
    float At(float t) const {
        return cutoff * std::pow(cutoffEnd / cutoff, std::min(t / std::max(sweep, 1e-3f), 1.0f));
    }
};

// A layer without a "filter" is no error: pFilter stays off and the result is true.
bool ReadFilter(const nlohmann::json& pLayer, float pSweepDefault, FilterSpec* pFilter, std::string* pError) {
    if (!pLayer.contains("filter")) return true;
    const auto& f = pLayer["filter"];
    std::string mode = Text(f, "mode", "lowpass");
    pFilter->on = true;
    pFilter->mode = mode == "highpass"   ? Svf::Mode::HighPass
                    : mode == "bandpass" ? Svf::Mode::BandPass
                                         : Svf::Mode::LowPass;
    if (mode != "lowpass" && mode != "highpass" && mode != "bandpass") {
        *pError = "unknown filter mode '" + mode + "'";
        return false;
    }
    pFilter->cutoff = Num(f, "cutoff", 1000);
    // Falls back to the cutoff just read, so a filter without "cutoff_end" stays at one frequency.
    pFilter->cutoffEnd = Num(f, "cutoff_end", pFilter->cutoff);
    pFilter->q = Num(f, "q", 0.7f);
    pFilter->sweep = Num(f, "sweep", pSweepDefault);
    return true;
}

// A tone or filtered noise with an envelope, starting at pStart.
void Sweep(const nlohmann::json& pLayer, bool pNoise, const Sink& pSink, float pStart, double pTranspose,
           float pGain, const FilterSpec& pFilter, Rng& pRng) {
    Envelope envelope = ReadEnvelope(pLayer);
    // Time left in the buffer after pStart, which bounds an envelope that does not fade out by
    // itself.
    float length = static_cast<float>(pSink.dry->Frames()) / RATE - pStart;
    float end = envelope.End(length);
    double from = Transpose(Frequency(pLayer), pTranspose);
    double to =
        pLayer.contains("freq_end") ? Transpose(Frequency(pLayer, "freq_end", "note_end"), pTranspose) : from;
    // Without "glide" the pitch takes the whole sounding time to reach its target.
    float glide = Num(pLayer, "glide", end);
    // Rate in Hz, then depth in semitones; a rate of 0 turns the vibrato off.
    std::vector<float> vibrato = Numbers(pLayer, "vibrato", {0, 0});
    std::string wave = Text(pLayer, "wave", "sine");
    Svf filter(pFilter.mode, pFilter.q);
    size_t first = static_cast<size_t>(pStart * RATE + 0.5f);
    size_t frames = static_cast<size_t>(std::max(end, 0.0f) * RATE);
    double phase = 0;
    for (size_t n = 0; n < frames; ++n) {
        float t = static_cast<float>(n) / RATE;
        float s;
        if (pNoise) {
            s = pRng.Bipolar();
        } else {
            double f = from * std::pow(to / from, std::min(t / std::max(glide, 1e-3f), 1.0f));
            if (vibrato[0] > 0) f *= std::pow(2.0, vibrato[1] / 12.0 * Sine(vibrato[0] * t));
            s = Wave(wave, phase, f);
            // The phase is summed frame by frame, not computed from t, so a changing frequency
            // bends the wave without a jump.
            phase += f / RATE;
        }
        if (pFilter.on) s = filter.Process(s, pFilter.At(t));
        // Frames past the end of the buffer are dropped by Stereo::Add.
        pSink.Add(first + n, s * envelope.At(t) * pGain);
    }
}

}  // namespace

bool RenderEffect(const nlohmann::json& pRecipe, Stereo* pOut, std::string* pError) {
    float length = Num(pRecipe, "length", 0);
    if (length <= 0) {
        *pError = "an effect needs a positive \"length\"";
        return false;
    }
    bool loop = pRecipe.value("loop", false);
    size_t frames = static_cast<size_t>(length * RATE);
    // A loop gets two extra seconds in which tails can ring before FoldLoop wraps them onto the
    // start.
    Stereo dry(loop ? frames + 2 * RATE : frames), send(dry.Frames());
    Rng rng(static_cast<uint64_t>(Num(pRecipe, "seed", 1)));
    float reverb = Num(pRecipe, "reverb", 0);
    for (const auto& layer : pRecipe.value("layers", nlohmann::json::array())) {
        std::string type = Text(layer, "type", "tone");
        Sink sink{&dry, &send, reverb * Num(layer, "send", 1), Num(layer, "pan", 0)};
        std::vector<float> at = Numbers(layer, "at", {0});
        std::vector<float> transpose = Numbers(layer, "transpose", {0});
        std::vector<float> velocity = Numbers(layer, "velocity", {1});
        float gain = Num(layer, "gain", 1);
        FilterSpec filter;
        if (!ReadFilter(layer, length, &filter, pError)) return false;
        if ((type == "tone" || type == "voice") && Frequency(layer) <= 0) {
            *pError = "a " + type + " layer needs \"freq\" or \"note\"";
            return false;
        }
        for (size_t i = 0; i < at.size(); ++i) {
            // Velocities and transpositions are reused in turn when there are more times than
            // values: four times with velocities 1 and 0.5 give 1, 0.5, 1, 0.5. The modulo relies
            // on Numbers returning at least one value.
            float v = velocity[i % velocity.size()] * gain;
            double shift = transpose[i % transpose.size()];
            if (type == "tone" || type == "noise") {
                Sweep(layer, type == "noise", sink, at[i], shift, v, filter, rng);
            } else if (type == "voice") {
                std::string voice = Text(layer, "voice", "");
                if (!IsVoice(voice)) {
                    *pError = "unknown voice '" + voice + "'";
                    return false;
                }
                Note note{Transpose(Frequency(layer), shift), at[i], Num(layer, "duration", 0.2f), v};
                PlayVoice(voice, sink, note, rng);
            } else if (type == "drum") {
                std::string drum = Text(layer, "drum", "");
                if (!IsDrum(drum)) {
                    *pError = "unknown drum '" + drum + "'";
                    return false;
                }
                PlayDrum(drum, sink, at[i], v, rng);
            } else {
                *pError = "unknown layer type '" + type + "'";
                return false;
            }
        }
    }
    // Runs before the fold, so that the reverb's tail is wrapped round as well.
    if (reverb > 0) Reverb(send, dry, Num(pRecipe, "room", 0.5f), Num(pRecipe, "damping", 0.4f));
    // A one-shot fades out over a quarter of its length, at most 0.25 s, unless the recipe says
    // otherwise: 0.1 s for a 0.4 s effect.
    if (loop)
        FoldLoop(dry, frames);
    else
        FadeEdges(dry, 0.0005f, Num(pRecipe, "fade_out", std::min(0.25f, length / 4)));
    // Comes last because folding and fading change the peak.
    Normalise(dry, Num(pRecipe, "peak_db", -3));
    *pOut = std::move(dry);
    return true;
}

}  // namespace SoundGen
