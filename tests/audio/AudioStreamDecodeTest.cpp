// An OGG clip at the mix's rate is decoded as far as it is played: the samples a source reads in
// steps are those of a whole decode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

using Engine::AudioClip;

namespace {

// Compares OGG samples read piece by piece with a whole decode of the same bytes. The tests let
// sox write a tone into a temporary folder, skip themselves when that fails, and load the file
// through AudioStreamBytes. Where two decodes are compared, one clip hands out everything through
// Data while another is read through DataUpTo or Frames, and memcmp finds any difference. A
// five-second clip is expected to be streamed, a one-second clip to be held whole.
std::vector<uint8_t> AudioStreamBytes(const std::string& pPath) {
    std::ifstream in(pPath, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(AudioStreamDecode, StepwiseDecodingGivesTheSamplesOfAWholeDecode) {
    QelTest::TempFolder dir;
    std::string path = dir.File("sweep.ogg");
    // The pitch changes all the way through, so a shifted or repeated stretch shows up; a steady
    // tone could hide it.
    std::string command = "sox -q -n -r 44100 -c 2 '" + path + "' synth 3 sine 200-2000 gain -3 2>/dev/null";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "sox cannot write OGG here";
    std::vector<uint8_t> bytes = AudioStreamBytes(path);
    std::string error;
    auto whole = AudioClip::Decode("whole", bytes, &error);
    auto stepped = AudioClip::Decode("stepped", bytes, &error);
    ASSERT_TRUE(whole && stepped) << error;
    ASSERT_EQ(whole->samples(), 3 * 44100);
    ASSERT_EQ(stepped->samples(), whole->samples());
    const int16_t* all = whole->Data();
    // A source's reads: a frame's worth at a time, each checked against the whole decode.
    for (int64_t at = 0; at < stepped->samples(); at += 735) {
        // 735 frames are one sixtieth of a second at 44100 Hz. The minimum keeps a shorter last
        // step inside the clip.
        int64_t end = std::min(stepped->samples(), at + 735);
        // DataUpTo returns the start of the clip, not of the step, which is why both pointers
        // below are moved on by at * 2.
        const int16_t* part = stepped->DataUpTo(end);
        // A frame is two 16-bit samples: two to step the pointer, four bytes to compare.
        ASSERT_EQ(0, std::memcmp(part + at * 2, all + at * 2, static_cast<size_t>(end - at) * 4)) << at;
    }

    EXPECT_EQ(stepped->Data(), stepped->DataUpTo(1)) << "decoding never moves the samples";
}

// A long clip is read through a window: every way a source reads it (in frames' worth, in the
// largest reads, looping back to the start, jumping on and back) gives the whole decode's samples.
TEST(AudioStreamDecode, WindowedReadsGiveTheSamplesOfAWholeDecode) {
    QelTest::TempFolder dir;
    std::string path = dir.File("song.ogg");
    std::string command = "sox -q -n -r 44100 -c 2 '" + path + "' synth 5 sine 300-3000 gain -3 2>/dev/null";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "sox cannot write OGG here";
    std::vector<uint8_t> bytes = AudioStreamBytes(path);
    std::string error;
    auto whole = AudioClip::Decode("whole", bytes, &error);
    ASSERT_TRUE(whole) << error;
    const int64_t length = whole->samples();
    ASSERT_EQ(length, 5 * 44100);
    const int16_t* all = whole->Data();
    // The largest count these tests ask of Frames in one call.
    const int64_t most = AudioClip::READ_FRAMES;
    struct Read {
        int64_t from, count;
    };
    struct Case {
        const char* name;
        std::vector<Read> reads;
    };
    std::vector<Read> frameSteps, largest, looped;
    // Reads of a fixed size only; the list of largest reads below covers a shortened last one.
    for (int64_t at = 0; at + 735 <= length; at += 735) frameSteps.push_back({at, 735});
    for (int64_t at = 0; at < length; at += most) largest.push_back({at, std::min(most, length - at)});
    // Each pass reads the last three largest reads' worth of the clip, so the clip has to be at
    // least that long or the first position would be negative.
    for (int pass = 0; pass < 2; ++pass)
        for (int64_t at = length - 3 * most; at < length; at += most) looped.push_back({at, std::min(most, length - at)});
    // Goes in after the three reads of the first pass, so the order is end, start, end again, as a
    // looping source would read.
    looped.insert(looped.begin() + 3, {0, 1000});
    const std::vector<Case> cases = {
        {"a frame's worth at a time", frameSteps},
        {"the largest reads", largest},
        {"the end, back to the start and the end again", looped},
        {"jumps on and back", {{100000, 2000}, {99000, 2000}, {150000, most}, {1, 1}, {length - 1, 1}, {44099, 3}}},
        {"the same read twice", {{60000, most}, {60000, most}}},
    };
    for (const Case& c : cases) {
        // A new clip for each case, so that no case profits from what an earlier one has already
        // decoded.
        auto streamed = AudioClip::Decode("streamed", bytes, &error);
        ASSERT_TRUE(streamed) << error;
        EXPECT_TRUE(streamed->streamed());
        for (const Read& read : c.reads) {
            // Frames returns a pointer to the frame asked for, unlike DataUpTo, so only the
            // reference is offset. The result is compared before the next read may move the
            // window.
            const int16_t* part = streamed->Frames(read.from, read.count);
            ASSERT_EQ(0, std::memcmp(part, all + read.from * 2, static_cast<size_t>(read.count) * 4))
                << c.name << ": " << read.from << " +" << read.count;
        }
    }
}

TEST(AudioStreamDecode, ShortClipsAreHeldWhole) {
    QelTest::TempFolder dir;
    std::string path = dir.File("effect.ogg");
    std::string command = "sox -q -n -r 44100 -c 2 '" + path + "' synth 1 sine 440 gain -3 2>/dev/null";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "sox cannot write OGG here";
    std::string error;
    auto clip = AudioClip::Decode("effect", AudioStreamBytes(path), &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_FALSE(clip->streamed());
    // Compares addresses, not samples: frame 100 begins at sample 200 of the same array, so no
    // copy is made.
    EXPECT_EQ(clip->Frames(100, 10), clip->Data() + 200);
}

}  // namespace
