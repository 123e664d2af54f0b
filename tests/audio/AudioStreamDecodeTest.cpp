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

std::vector<uint8_t> AudioStreamBytes(const std::string& pPath) {
    std::ifstream in(pPath, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(AudioStreamDecode, StepwiseDecodingGivesTheSamplesOfAWholeDecode) {
    QelTest::TempFolder dir;
    std::string path = dir.File("sweep.ogg");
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
        int64_t end = std::min(stepped->samples(), at + 735);
        const int16_t* part = stepped->DataUpTo(end);
        ASSERT_EQ(0, std::memcmp(part + at * 2, all + at * 2, static_cast<size_t>(end - at) * 4)) << at;
    }

    EXPECT_EQ(stepped->Data(), stepped->DataUpTo(1)) << "decoding never moves the samples";
}

}  // namespace
