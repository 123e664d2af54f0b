// Clip files decode to 44100 Hz stereo; anything else is refused with the clip's name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

using Engine::AudioClip;

namespace {

// Builds clip bytes in memory or with the sox command line tool, hands them to AudioClip::Decode
// and checks the length, the loudness or the error text that comes back. SmallWav writes its WAV
// by hand, so those tests need no outside tool, while the OGG test goes through a temporary file
// and skips itself when sox fails. ReadBytes loads such a file whole and gives an empty vector
// when the path cannot be opened.
std::vector<uint8_t> ReadBytes(const std::string& pPath) {
    std::ifstream in(pPath, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An 8-bit mono WAV at 22050 Hz holding pFrames frames of a square wave.
std::vector<uint8_t> SmallWav(uint32_t pFrames) {
    std::vector<uint8_t> bytes;
    // Lowest byte first, as WAV fields are little-endian: 22050 is 0x5622, so four bytes of it
    // come out as 22 56 00 00.
    auto put = [&](uint32_t pValue, int pBytes) {
        for (int i = 0; i < pBytes; ++i) bytes.push_back(static_cast<uint8_t>(pValue >> (8 * i)));
    };
    auto tag = [&](const char* pTag) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(pTag[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 36 more header bytes, then one byte per
    // mono 8-bit frame.
    put(36 + pFrames, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(22050, 4);
    put(22050, 4);
    put(1, 2);
    put(8, 2);
    tag("data");
    put(pFrames, 4);
    // Unsigned 8-bit samples rest at 128, so 200 and 56 lie 72 to either side; the level changes
    // after 20 frames.
    for (uint32_t i = 0; i < pFrames; ++i) bytes.push_back((i / 20) % 2 ? 200 : 56);
    return bytes;
}

}  // namespace

TEST(AudioDecode, AWavOfAnyFormatBecomesStereoAt44100) {
    std::string error;
    auto clip = AudioClip::Decode("square", SmallWav(11025), &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name(), "square");
    EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
    int peak = 0;
    // samples() counts frames, hence twice as many values for two channels. Widening to int first
    // keeps the absolute value of -32768 in range.
    for (int64_t i = 0; i < clip->samples() * 2; ++i) peak = std::max(peak, std::abs(int(clip->Data()[i])));
    EXPECT_GT(peak, 20000);
}

TEST(AudioDecode, AnOggFileDecodesToItsFullLength) {
    QelTest::TempFolder dir;
    std::string path = dir.File("tone.ogg");
    std::string command = "sox -q -n -r 44100 -c 2 '" + path + "' synth 0.5 sine 440 gain -6 2>/dev/null";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "sox cannot write OGG here";
    std::string error;
    auto clip = AudioClip::Decode("tone", ReadBytes(path), &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples(), 22050);
    int peak = 0;
    for (int64_t i = 0; i < clip->samples() * 2; ++i) peak = std::max(peak, std::abs(int(clip->Data()[i])));
    // A gain of -6 dB halves the amplitude, near enough; the margin allows for lossy coding.
    EXPECT_NEAR(peak, 32767 / 2, 1500);
}

TEST(AudioDecode, RefusesWhatIsNoClip) {
    std::vector<uint8_t> truncatedWav = SmallWav(400);
    // Thirty bytes end inside the format chunk, before any sample data.
    truncatedWav.resize(30);
    std::string ogg = "OggS but nothing after it";
    for (const auto& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'},
                              truncatedWav, std::vector<uint8_t>(ogg.begin(), ogg.end())}) {
        std::string error;
        EXPECT_EQ(AudioClip::Decode("broken", bytes, &error), nullptr) << bytes.size();
        EXPECT_NE(error.find("'broken'"), std::string::npos) << error;
    }
}
