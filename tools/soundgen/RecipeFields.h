/*
 * Lenient readers for recipe fields: a value that is missing or of the wrong type gives the
 * caller's default, not an error.
 */
#pragma once
// Reading recipe fields with defaults.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/soundgen/Dsp.h"

namespace SoundGen {

inline float Num(const nlohmann::json& pObject, const char* pKey, float pDefault) {
    auto it = pObject.find(pKey);
    return it != pObject.end() && it->is_number() ? it->get<float>() : pDefault;
}

inline std::string Text(const nlohmann::json& pObject, const char* pKey, const std::string& pDefault) {
    auto it = pObject.find(pKey);
    return it != pObject.end() && it->is_string() ? it->get<std::string>() : pDefault;
}

inline std::vector<float> Numbers(const nlohmann::json& pObject, const char* pKey,
                                  std::vector<float> pDefault) {
    auto it = pObject.find(pKey);
    // An empty list counts as missing, so callers that give a non-empty default can take a
    // remainder by the size.
    if (it == pObject.end() || !it->is_array() || it->empty()) return pDefault;
    std::vector<float> values;
    // An entry that is not a number becomes 0 and keeps its place, so later entries still match by
    // index.
    for (auto& value : *it) values.push_back(value.is_number() ? value.get<float>() : 0.0f);
    return values;
}

// "freq" in Hz or "note" by name; 0 when neither is given.
inline double Frequency(const nlohmann::json& pObject, const char* pFreqKey = "freq",
                        const char* pNoteKey = "note") {
    // A numeric frequency wins over a note name when both are given.
    if (pObject.contains(pFreqKey) && pObject[pFreqKey].is_number()) return pObject[pFreqKey].get<double>();
    std::string note = Text(pObject, pNoteKey, "");
    return note.empty() ? 0 : NoteFrequency(note.c_str());
}

// Fields absent from the recipe keep the values of pDefault, which callers can set to suit their
// sound.
inline Envelope ReadEnvelope(const nlohmann::json& pObject, Envelope pDefault = {}) {
    Envelope e = pDefault;
    e.attack = Num(pObject, "attack", e.attack);
    e.hold = Num(pObject, "hold", e.hold);
    e.decay = Num(pObject, "decay", e.decay);
    e.sustain = Num(pObject, "sustain", e.sustain);
    e.duration = Num(pObject, "duration", e.duration);
    e.release = Num(pObject, "release", e.release);
    return e;
}

}  // namespace SoundGen
