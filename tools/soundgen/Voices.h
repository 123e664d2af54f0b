#pragma once
// Instruments for notes (additive partials with their own decays) and drum hits, written into
// a sink at a start time.
#include <string>

#include "tools/soundgen/Dsp.h"

namespace SoundGen {

struct Note {
    double frequency = 440;
    float start = 0;         // seconds
    float duration = 0.25f;  // how long the key is held
    float velocity = 1;
};

// "pluck", "oud", "bell", "celesta", "marimba", "flute", "organ", "brass", "square", "pad", "bass".
bool IsVoice(const std::string& pName);
void PlayVoice(const std::string& pName, const Sink& pSink, const Note& pNote, Rng& pRng);

// "kick", "snare", "clap", "hat", "openhat", "shaker", "tick", "block", "dum", "tek", "tom".
bool IsDrum(const std::string& pName);
void PlayDrum(const std::string& pName, const Sink& pSink, float pStart, float pVelocity, Rng& pRng);

}  // namespace SoundGen
