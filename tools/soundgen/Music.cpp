/*
 * Composes a looping piece from a key, a scale, a chord progression and a list of parts.
 * RenderMusic checks the recipe, builds a Song with one chord per bar and runs the Play function
 * of each part's role in recipe order; these turn scale degrees into frequencies through Key and
 * hand the notes to PlayVoice, or hits to PlayDrum. The parts share the two buffers and one random
 * generator, so the number of draws a part makes affects those after it. Reverb, folding and peak
 * scaling finish the mix.
 */
#include "tools/soundgen/Music.h"

#include <cctype>
#include <map>
#include <nlohmann/json.hpp>

#include "tools/soundgen/RecipeFields.h"
#include "tools/soundgen/Voices.h"

namespace SoundGen {

namespace {

// Semitones above the tonic, one entry per degree. Chords and melodies treat seven degrees as an
// octave, so a scale added here needs seven entries too.
const std::map<std::string, std::vector<int>>& Scales() {
    static const std::map<std::string, std::vector<int>> scales = {
        {"major", {0, 2, 4, 5, 7, 9, 11}},
        {"minor", {0, 2, 3, 5, 7, 8, 10}},
        {"dorian", {0, 2, 3, 5, 7, 9, 10}},
        {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
        {"lydian", {0, 2, 4, 6, 7, 9, 11}},
        {"harmonic_minor", {0, 2, 3, 5, 7, 8, 11}},
        {"phrygian_dominant", {0, 1, 4, 5, 7, 8, 10}},
    };
    return scales;
}

struct Key {
    int tonic = 0;  // pitch class of the tonic, C = 0
    // Must be filled before Frequency is called, which divides by its size.
    std::vector<int> steps;
    // The frequency of scale degree pDegree (any integer) counted from the tonic in pOctave.
    double Frequency(int pDegree, int pOctave) const {
        int size = static_cast<int>(steps.size());
        // Division rounded down, so that negative degrees fall into the octave below. With seven
        // steps, degree -1 gives octave -1 and step 6, and degree -7 gives octave -1 and step 0.
        int octaves = pDegree >= 0 ? pDegree / size : -((-pDegree + size - 1) / size);
        int inScale = pDegree - octaves * size;
        // A MIDI note number, where C4 is 60 and A4 is 69. In C major, degree 9 from octave 4 is
        // one octave and step 2: 6 * 12 + 0 + 4 = 76, an E5.
        int midi = (pOctave + 1 + octaves) * 12 + tonic + steps[inScale];
        return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    }
};

struct Chord {
    int root = 0;  // scale degree
    bool seventh = false;
    std::vector<int> Tones() const {
        // Thirds are stacked in scale steps, so the scale decides whether the chord is major or
        // minor. Degrees above 6 are fine, since Key::Frequency carries them into the next octave.
        std::vector<int> tones = {root, root + 2, root + 4};
        if (seventh) tones.push_back(root + 6);
        return tones;
    }
};

// Upper and lower case mean the same here. The only suffix accepted is "7", and pChord is left as
// it was on failure.
bool ParseChord(const std::string& pText, Chord* pChord) {
    // A numeral must come before any shorter one it starts with, because the first match decides.
    // Were "V" tried before "VII", the leftover "II" would make the chord fail.
    static const char* NUMERALS[] = {"VII", "III", "VI", "IV", "II", "V", "I"};
    // Scale degrees counted from 0, in the same order as NUMERALS.
    static const int DEGREES[] = {6, 2, 5, 3, 1, 4, 0};
    std::string upper;
    for (char c : pText) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int i = 0; i < 7; ++i) {
        std::string numeral = NUMERALS[i];
        if (upper.rfind(numeral, 0) == 0) {
            std::string rest = upper.substr(numeral.size());
            if (!rest.empty() && rest != "7") return false;
            pChord->root = DEGREES[i];
            pChord->seventh = rest == "7";
            return true;
        }
    }
    return false;
}

struct Song {
    Key key;
    std::vector<Chord> chords;  // one per bar
    int bars = 8;
    int beats = 4;
    float beat = 0.5f;  // seconds
    float Bar() const { return beat * beats; }
};

// One part of the recipe. The pattern matters to bass, arpeggio and drums, the density to the
// lead, and the steps, in notes per bar, to the arpeggio.
struct Player {
    std::string role, voice, pattern;
    int octave = 4;
    float gain = 0.3f, density = 0.5f;
    int steps = 8;
    Sink sink;
};

// Holds the whole chord for 0.98 of the bar, which releases it just before the next one. Three or
// four notes sound together, so each gets half the part's gain.
void PlayPad(const Song& pSong, const Player& pPart, Rng& pRng) {
    for (int bar = 0; bar < pSong.bars; ++bar)
        for (int tone : pSong.chords[bar].Tones())
            PlayVoice(pPart.voice, pPart.sink,
                      {pSong.key.Frequency(tone, pPart.octave), bar * pSong.Bar(), pSong.Bar() * 0.98f,
                       pPart.gain * 0.5f},
                      pRng);
}

void PlayBass(const Song& pSong, const Player& pPart, Rng& pRng) {
    struct Hit {
        // Both in beats, the first counted from the start of the bar.
        float beat, length;
        int offset;  // scale degrees above the chord root
    };
    std::map<std::string, std::vector<Hit>> patterns = {
        {"root", {{0, 1.8f, 0}, {2, 1.8f, 0}}},
        {"root-fifth", {{0, 1.4f, 0}, {1.5f, 0.45f, 0}, {2, 1.4f, 4}, {3.5f, 0.45f, 0}}},
        {"walk", {{0, 0.9f, 0}, {1, 0.9f, 2}, {2, 0.9f, 4}, {3, 0.9f, 5}}},
        {"pulse",
         {{0, 0.45f, 0},
          {0.5f, 0.4f, 0},
          {1, 0.45f, 0},
          {1.5f, 0.4f, 0},
          {2, 0.45f, 0},
          {2.5f, 0.4f, 0},
          {3, 0.45f, 0},
          {3.5f, 0.4f, 4}}},
        {"drone", {{0, 3.9f, 0}}},
    };
    auto found = patterns.find(pPart.pattern);
    // A missing or unknown pattern plays as "root".
    const std::vector<Hit>& hits = found != patterns.end() ? found->second : patterns["root"];
    for (int bar = 0; bar < pSong.bars; ++bar)
        for (const Hit& hit : hits) {
            // The patterns are written for four beats. In a three-beat bar "walk" loses its last
            // note; in a longer bar the beats after the fourth start no new note.
            if (hit.beat >= pSong.beats) continue;
            // Hits on a whole beat get full gain, those between beats three quarters.
            float accent = std::fmod(hit.beat, 1.0f) == 0 ? 1.0f : 0.75f;
            PlayVoice(
                pPart.voice, pPart.sink,
                {pSong.key.Frequency(pSong.chords[bar].root + hit.offset, pPart.octave),
                 bar * pSong.Bar() + hit.beat * pSong.beat, hit.length * pSong.beat, pPart.gain * accent},
                pRng);
        }
}

void PlayArpeggio(const Song& pSong, const Player& pPart, Rng& pRng) {
    std::map<std::string, std::vector<int>> orders = {{"up", {0, 1, 2, 3}},
                                                      {"updown", {0, 1, 2, 3, 2, 1}},
                                                      {"broken", {0, 2, 1, 3}},
                                                      {"down", {3, 2, 1, 0}}};
    auto found = orders.find(pPart.pattern);
    const std::vector<int>& order = found != orders.end() ? found->second : orders["up"];
    // Seconds per note: at 100 bpm a four-beat bar lasts 2.4 s, so eight steps are 0.3 s apart.
    float step = pSong.Bar() / pPart.steps;
    // Runs on across the bar lines, so a pattern need not restart with the bar. With eight steps,
    // the six-note "updown" enters the second bar at index 8 % 6 = 2.
    int at = 0;
    for (int bar = 0; bar < pSong.bars; ++bar) {
        std::vector<int> tones = pSong.chords[bar].Tones();
        // Drops a seventh, so that with the octave added next there are exactly four tones. The
        // patterns index 0 to 3 and depend on that.
        tones.resize(3);
        tones.push_back(tones[0] + 7);  // the root an octave up
        for (int s = 0; s < pPart.steps; ++s, ++at) {
            float accent = s % 2 == 0 ? 1.0f : 0.7f;
            PlayVoice(pPart.voice, pPart.sink,
                      {pSong.key.Frequency(tones[order[at % order.size()]], pPart.octave),
                       bar * pSong.Bar() + s * step, step * 0.9f, pPart.gain * accent},
                      pRng);
        }
    }
}

// Note lengths of one bar in eighths (negative: a rest), by how busy the melody is.
std::vector<int> RhythmCell(float pDensity, int pEighths, Rng& pRng) {
    // Each cell in the three pools adds up to eight eighths, a full 4/4 bar.
    static const std::vector<std::vector<int>> SPARSE = {{4, 4}, {6, 2}, {2, -2, 4}, {3, 5}, {8}};
    static const std::vector<std::vector<int>> MEDIUM = {{2, 2, 4}, {3, 1, 2, 2}, {2, 2, 2, 2},
                                                         {4, 2, 2}, {2, 1, 1, 4}, {-2, 2, 2, 2}};
    static const std::vector<std::vector<int>> BUSY = {
        {1, 1, 2, 1, 1, 2}, {2, 1, 1, 2, 2}, {1, 1, 1, 1, 2, 2}, {3, 1, 3, 1}};
    const auto& pool = pDensity < 0.35f ? SPARSE : pDensity < 0.7f ? MEDIUM : BUSY;
    std::vector<int> cell = pool[pRng.Below(static_cast<int>(pool.size()))];
    // Cells are written for 4/4; other metres take what fits and fill the rest.
    std::vector<int> fitted;
    int used = 0;
    for (int length : cell) {
        int n = std::abs(length);
        // Stops at the first length that does not fit, even if a later one would. For the six
        // eighths of a three-beat bar, {3, 5} keeps its 3.
        if (used + n > pEighths) break;
        fitted.push_back(length);
        used += n;
    }
    // The gap becomes one sounding note, so the lengths add up to the bar: {3} turns into {3, 3}.
    if (used < pEighths) fitted.push_back(pEighths - used);
    return fitted;
}

struct MelodyNote {
    int eighth;  // start within the bar
    int length;  // eighths
    // Counted from the tonic in the part's octave, not from the chord root.
    int degree;
    bool rest;
};

// One bar of melody over pChord, walking from pDegree within [pLow, pHigh].
std::vector<MelodyNote> MelodyBar(const std::vector<int>& pCell, const Chord& pChord, int* pDegree, int pLow,
                                  int pHigh, Rng& pRng) {
    std::vector<MelodyNote> notes;
    int at = 0;
    for (size_t i = 0; i < pCell.size(); ++i) {
        int length = std::abs(pCell[i]);
        if (pCell[i] < 0) {
            // A rest takes up time and leaves the line where it was.
            notes.push_back({at, length, *pDegree, true});
            at += length;
            continue;
        }
        int degree = *pDegree;
        if (i == 0 || length >= 3) {
            // Strong notes land on the chord tone nearest the line.
            int best = degree, bestDistance = 99;
            // Tries each chord tone in five octaves and keeps the nearest within the range.
            // Distances are doubled so that the random 1 can only settle ties: from degree 3,
            // tones 2 and 4 score 2 or 3 each, but a tone two steps away scores at least 4. A
            // number is drawn for candidates out of range too, so changing this loop changes the
            // melody that follows.
            for (int tone : pChord.Tones())
                for (int octave = -14; octave <= 14; octave += 7) {
                    int candidate = tone + octave;
                    int distance = std::abs(candidate - degree) * 2 + (pRng.Uniform() < 0.3f ? 1 : 0);
                    if (candidate >= pLow && candidate <= pHigh && distance < bestDistance) {
                        best = candidate;
                        bestDistance = distance;
                    }
                }
            degree = best;
        } else {
            // Short notes move by one degree in 60 % of cases, by two in 25 %, and otherwise
            // repeat.
            float r = pRng.Uniform();
            int step = r < 0.6f ? 1 : r < 0.85f ? 2 : 0;
            int centre = (pLow + pHigh) / 2;
            // Leans back towards the middle: above the centre the line goes down with probability
            // 0.65, at or below it with 0.35.
            int direction = pRng.Uniform() < (degree > centre ? 0.65f : 0.35f) ? -1 : 1;
            degree = std::clamp(degree + direction * step, pLow, pHigh);
        }
        // The degree is also stored through pDegree, so the next note and the next bar carry on
        // from here.
        notes.push_back({at, length, degree, false});
        *pDegree = degree;
        at += length;
    }
    return notes;
}

// Writes the whole melody first and plays it afterwards, because later bars of a phrase reuse
// earlier ones.
void PlayLead(const Song& pSong, const Player& pPart, Rng& pRng) {
    int eighths = pSong.beats * 2;
    float eighth = pSong.beat / 2;
    // The line stays within degrees 0 to 9, a little over an octave, and starts on the fifth. The
    // current degree carries over from one phrase to the next.
    int low = 0, high = 9, degree = 4;
    std::vector<std::vector<MelodyNote>> bars(pSong.bars);
    // Phrases of eight bars: A (two bars), A moved to the new chords, B, A again closing on the tonic.
    for (int phrase = 0; phrase < pSong.bars; phrase += 8) {
        // A phrase is planned in full even when the song ends inside it, so indices past the end
        // use the last bar's chord. In a ten-bar song, bar 7 of the second phrase reads chord 9.
        auto bar = [&](int pIndex) { return std::min(phrase + pIndex, pSong.bars - 1); };
        std::vector<MelodyNote> a0 = MelodyBar(RhythmCell(pPart.density, eighths, pRng), pSong.chords[bar(0)],
                                               &degree, low, high, pRng);
        std::vector<MelodyNote> a1 = MelodyBar(RhythmCell(pPart.density, eighths, pRng), pSong.chords[bar(1)],
                                               &degree, low, high, pRng);
        auto moved = [&](std::vector<MelodyNote> pNotes, int pFrom, int pTo) {
            int shift = pSong.chords[pTo].root - pSong.chords[pFrom].root;
            if (shift > 3) shift -= 7;
            if (shift < -3) shift += 7;
            for (auto& note : pNotes) note.degree = std::clamp(note.degree + shift, low, high);
            return pNotes;
        };
        std::map<int, std::vector<MelodyNote>> plan = {
            {0, a0}, {1, a1}, {2, moved(a0, bar(0), bar(2))}, {3, moved(a1, bar(1), bar(3))}};
        // The contrasting bars are newly composed and a little busier than the part's own density.
        for (int i = 4; i < 6; ++i)
            plan[i] = MelodyBar(RhythmCell(std::min(pPart.density + 0.15f, 1.0f), eighths, pRng),
                                pSong.chords[bar(i)], &degree, low, high, pRng);
        plan[6] = moved(a0, bar(0), bar(6));
        // The close: the phrase's last note is the tonic, held.
        std::vector<MelodyNote> close =
            MelodyBar(RhythmCell(0.2f, eighths, pRng), pSong.chords[bar(7)], &degree, low, high, pRng);
        // Searches backwards because the bar may end in a rest: with two beats, the cell {2, -2,
        // 4} is cut to {2, -2}.
        for (auto it = close.rbegin(); it != close.rend(); ++it)
            if (!it->rest) {
                // Picks the nearer of the two tonics in range: degree 5 goes up to 7, degree 3
                // down to 0.
                it->degree = std::abs(it->degree - 7) < std::abs(it->degree) ? 7 : 0;
                break;
            }
        plan[7] = close;
        // Bars planned past the end of the song are dropped here.
        for (auto& [index, notes] : plan)
            if (phrase + index < pSong.bars) bars[phrase + index] = notes;
    }
    for (int b = 0; b < pSong.bars; ++b)
        for (const MelodyNote& note : bars[b]) {
            if (note.rest) continue;
            // Notes at the start of the bar and on every second beat after it are played louder.
            float accent = note.eighth % 4 == 0 ? 1.0f : 0.8f;
            PlayVoice(pPart.voice, pPart.sink,
                      {pSong.key.Frequency(note.degree, pPart.octave), b * pSong.Bar() + note.eighth * eighth,
                       note.length * eighth * 0.92f, pPart.gain * accent * (0.92f + 0.08f * pRng.Uniform())},
                      pRng);
        }
}

void PlayDrums(const Song& pSong, const Player& pPart, Rng& pRng) {
    struct Line {
        const char* drum;
        const char* steps;  // sixteen steps of a 4/4 bar: 'X' loud, 'x' normal, 'o' soft, '.' nothing
    };
    std::map<std::string, std::vector<Line>> patterns = {
        {"shaker", {{"kick", "x..............."}, {"shaker", "x.o.x.o.x.o.x.o."}}},
        {"soft", {{"kick", "x..............."}, {"shaker", "o.o.o.o.o.o.o.o."}, {"hat", "....o.......o..."}}},
        {"basic", {{"kick", "X.......x.x....."}, {"snare", "....x.......x..."}, {"hat", "x.o.x.o.x.o.x.o."}}},
        {"hand", {{"dum", "X.......x......."}, {"tek", "...x..x....xx.x."}, {"shaker", "o.o.o.o.o.o.o.o."}}},
        {"clock",
         {{"kick", "x.......x......."}, {"tick", "x...x...x...x..."}, {"block", "......o.......o."}}},
        {"celebrate",
         {{"kick", "X...x...X...x..."},
          {"clap", "....x.......x..."},
          {"openhat", "..o...o...o...o."},
          {"hat", ".o.o.o.o.o.o.o.o"}}},
        {"march", {{"kick", "X.......x......."}, {"snare", "....x.......x.oo"}, {"hat", "x.o.x.o.x.o.x.o."}}},
    };
    auto found = patterns.find(pPart.pattern);
    // An unknown pattern leaves the part silent and reports no error, unlike the bass and
    // arpeggio, which fall back to a default.
    if (found == patterns.end()) return;
    float sixteenth = pSong.beat / 4;
    int steps = pSong.beats * 4;
    for (int bar = 0; bar < pSong.bars; ++bar) {
        // Every eighth bar and the last one get a fill.
        bool fill = bar % 8 == 7 || bar == pSong.bars - 1;
        for (const Line& line : found->second)
            for (int s = 0; s < steps; ++s) {
                // Other metres read the same sixteen steps: three beats use the first twelve, and
                // five beats play all sixteen and then the first four again.
                char mark = line.steps[s % 16];
                if (mark == '.') continue;
                float velocity = mark == 'X' ? 1.0f : mark == 'x' ? 0.8f : 0.45f;
                // Varies each hit by up to 8 % either way, so an 'x' lands between 0.736 and
                // 0.864.
                velocity *= 0.92f + 0.16f * pRng.Uniform();
                PlayDrum(line.drum, pPart.sink, bar * pSong.Bar() + s * sixteenth, velocity * pPart.gain,
                         pRng);
            }
        // The fill is laid over the pattern: three rising hits on the last three sixteenths, at
        // 0.5, 0.65 and 0.8 of the gain. The two quietest patterns go without.
        if (fill && pPart.pattern != "soft" && pPart.pattern != "shaker") {
            const char* drum = pPart.pattern == "hand" ? "tek" : pPart.pattern == "clock" ? "block" : "tom";
            for (int s = steps - 3; s < steps; ++s)
                PlayDrum(drum, pPart.sink, bar * pSong.Bar() + s * sixteenth,
                         (0.5f + 0.15f * (s - steps + 3)) * pPart.gain, pRng);
        }
    }
}

}  // namespace

bool RenderMusic(const nlohmann::json& pRecipe, Stereo* pOut, std::string* pError) {
    Song song;
    song.bars = static_cast<int>(Num(pRecipe, "bars", 8));
    song.beats = static_cast<int>(Num(pRecipe, "beats", 4));
    float bpm = Num(pRecipe, "bpm", 100);
    // Bars and beats have already been cut to whole numbers, so 2.9 beats pass as 2.
    if (song.bars < 1 || song.beats < 2 || song.beats > 8 || bpm < 30 || bpm > 240) {
        *pError = "music needs 1 or more bars, 2 to 8 beats and 30 to 240 bpm";
        return false;
    }
    song.beat = 60.0f / bpm;
    std::string key = Text(pRecipe, "key", "C");
    // An octave is appended because NoteFrequency expects one; the step to a pitch class below
    // discards it again.
    double tonic = NoteFrequency((key + "4").c_str());
    if (tonic <= 0) {
        *pError = "unknown key '" + key + "'";
        return false;
    }
    // Frequency back to a MIDI number, then to a pitch class: A4 is 69, and 69 % 12 = 9.
    song.key.tonic = static_cast<int>(std::lround(12 * std::log2(tonic / 440.0) + 69)) % 12;
    auto scale = Scales().find(Text(pRecipe, "scale", "major"));
    if (scale == Scales().end()) {
        *pError = "unknown scale '" + Text(pRecipe, "scale", "") + "'";
        return false;
    }
    song.key.steps = scale->second;
    std::vector<Chord> progression;
    for (const auto& numeral : pRecipe.value("progression", nlohmann::json::array({"I"}))) {
        Chord chord;
        if (!numeral.is_string() || !ParseChord(numeral.get<std::string>(), &chord)) {
            *pError = "unknown chord " + numeral.dump();
            return false;
        }
        progression.push_back(chord);
    }
    // An empty list becomes a single tonic chord, because the next line takes a remainder by the
    // size.
    if (progression.empty()) progression.push_back({});
    // The progression repeats to fill the song: four chords go round twice in eight bars, and
    // chords beyond the last bar are not used.
    for (int bar = 0; bar < song.bars; ++bar) song.chords.push_back(progression[bar % progression.size()]);

    size_t length = static_cast<size_t>(song.Bar() * song.bars * RATE);
    // Four seconds beyond the loop hold the ringing of the last notes and the reverb until
    // FoldLoop moves them to the start.
    Stereo dry(length + 4 * RATE), send(dry.Frames());
    Rng rng(static_cast<uint64_t>(Num(pRecipe, "seed", 1)));
    float reverb = Num(pRecipe, "reverb", 0.25f);
    for (const auto& entry : pRecipe.value("parts", nlohmann::json::array())) {
        Player part;
        part.role = Text(entry, "role", "");
        part.voice = Text(entry, "voice", "");
        part.pattern = Text(entry, "pattern", "");
        part.octave = static_cast<int>(Num(entry, "octave", 4));
        part.gain = Num(entry, "gain", 0.3f);
        part.density = Num(entry, "density", 0.5f);
        // At least one, since PlayArpeggio divides the bar by it.
        part.steps = std::max(1, static_cast<int>(Num(entry, "steps", 8)));
        part.sink = {&dry, &send, reverb * Num(entry, "send", 1), Num(entry, "pan", 0)};
        // Drum parts name their drums in the pattern and need no voice. This check comes before
        // the role is looked at, so a part with both wrong reports the voice.
        if (part.role != "drums" && !IsVoice(part.voice)) {
            *pError = "part '" + part.role + "' has unknown voice '" + part.voice + "'";
            return false;
        }
        if (part.role == "pad")
            PlayPad(song, part, rng);
        else if (part.role == "bass")
            PlayBass(song, part, rng);
        else if (part.role == "arp")
            PlayArpeggio(song, part, rng);
        else if (part.role == "lead")
            PlayLead(song, part, rng);
        else if (part.role == "drums")
            PlayDrums(song, part, rng);
        else {
            *pError = "unknown part role '" + part.role + "'";
            return false;
        }
    }
    if (reverb > 0) Reverb(send, dry, Num(pRecipe, "room", 0.6f), Num(pRecipe, "damping", 0.45f));
    // Folding adds tails onto the opening and can raise the peak, so the scaling has to follow it.
    FoldLoop(dry, length);
    Normalise(dry, Num(pRecipe, "peak_db", -4));
    *pOut = std::move(dry);
    return true;
}

}  // namespace SoundGen
