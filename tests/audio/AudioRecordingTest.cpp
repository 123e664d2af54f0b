// What the mix puts out, recorded to a WAV file: silence until a source plays, then exactly the
// source's samples scaled by its volume and its group's gain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace QelAudioTest;
using Engine::AudioSystem;

namespace {

// Records the default AudioSystem's mix to a WAV file and compares it with what the sources should
// have put out. The fixture opens the Silent backend and starts a recording, StepFrames advances
// the mix, and StopRecording has to come before ReadWav, which refuses a file whose header sizes
// do not match its length. MaxAbs finds the loudest value in a range counted in samples, not
// frames, and gives 0 for an empty range.
int MaxAbs(const std::vector<int16_t>& pSamples, size_t pFrom, size_t pTo) {
    int peak = 0;
    for (size_t i = pFrom; i < pTo && i < pSamples.size(); ++i)
        peak = std::max(peak, std::abs(int(pSamples[i])));
    return peak;
}

class AudioRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioSystem::Default().Open(Engine::AudioBackendKind::Silent, nullptr);
        path = dir.File("out.wav");
        ASSERT_TRUE(AudioSystem::Default().RecordTo(path, nullptr));
    }
    // Runs after a failed assertion too, so a recording does not stay open on the shared
    // AudioSystem; tests that have already stopped it simply stop it twice.
    void TearDown() override { AudioSystem::Default().StopRecording(); }
    QelTest::TempFolder dir;
    std::string path;
};

}  // namespace

TEST_F(AudioRecordingTest, SilentBeforeAPlayAndSoundingAfter) {
    Engine::AudioSource source;
    source.SetClip(ConstantClip(44100));
    // The AudioSystem outlives a single test, so positions are taken as differences from this
    // count.
    int64_t start = AudioSystem::Default().MixedFrames();
    StepFrames(30);
    int64_t playedAt = AudioSystem::Default().MixedFrames() - start;
    source.Play();
    StepFrames(30);
    int64_t total = AudioSystem::Default().MixedFrames() - start;
    AudioSystem::Default().StopRecording();

    Wav wav = ReadWav(path);
    ASSERT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.frequency, 44100);
    EXPECT_EQ(static_cast<int64_t>(wav.Frames()), total);
    // Frame playedAt begins at sample playedAt * 2, as left and right alternate.
    EXPECT_EQ(MaxAbs(wav.samples, 0, playedAt * 2), 0);
    EXPECT_GT(MaxAbs(wav.samples, playedAt * 2, wav.samples.size()), 10000);
}

TEST_F(AudioRecordingTest, HoldsTheSourceScaledByVolumeAndGroupGain) {
    auto mixer = Engine::AudioMixer::Create("Effects");
    mixer->AddSnapshot("Half", {{"Master", -6.0206f}});  // a gain of one half
    Engine::AudioSource source;
    source.SetClip(RampClip(44100));
    source.SetVolume(0.5f);
    source.SetOutputAudioMixerGroup(mixer->FindGroup("Master"));
    source.Play();
    StepFrames(6);
    AudioSystem::Default().StopRecording();

    Wav wav = ReadWav(path);
    ASSERT_GT(wav.Frames(), 0u);
    for (size_t frame = 0; frame < wav.Frames(); ++frame) {
        // Volume and group gain multiply to 0.25. The ramp starts at 1, so frame 999 holds 1000
        // and is expected as 250; the check allows one unit for rounding.
        int expected = static_cast<int>((frame % 30000 + 1) * 0.25 * 32767.0 / 32768.0 + 0.5);
        ASSERT_NEAR(wav.samples[frame * 2], expected, 1) << "frame " << frame;
        ASSERT_EQ(wav.samples[frame * 2 + 1], wav.samples[frame * 2]);
    }
}

TEST_F(AudioRecordingTest, AMutedGroupIsSilentWhileItsSourcesMoveOn) {
    auto mixer = Engine::AudioMixer::Create("Music");
    mixer->AddSnapshot("Muted", {{"Master", -80.0f}});
    Engine::AudioSource source;
    source.SetClip(ConstantClip(44100));
    source.SetOutputAudioMixerGroup(mixer->FindGroup("Master"));
    source.Play();
    StepFrames(12);
    AudioSystem::Default().StopRecording();

    Wav wav = ReadWav(path);
    EXPECT_EQ(MaxAbs(wav.samples, 0, wav.samples.size()), 0);
    // Muting must not hold the source back: it advances by as many frames as were written. Twelve
    // steps are 0.2 s, well short of the clip's end.
    EXPECT_EQ(source.timeSamples(), static_cast<int64_t>(wav.Frames()));
}

TEST_F(AudioRecordingTest, AFileThatCannotBeCreatedIsReported) {
    std::string error;
    // SetUp's recording is still running here, so the last check also shows that a failed RecordTo
    // leaves no earlier recording going.
    EXPECT_FALSE(AudioSystem::Default().RecordTo(dir.File("missing-folder/out.wav"), &error));
    EXPECT_NE(error.find("missing-folder/out.wav"), std::string::npos) << error;
    EXPECT_FALSE(AudioSystem::Default().IsRecording());
}
