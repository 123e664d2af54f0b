// Sources move on with the mixed time: play, pause, stop, loop and position.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "tests/audio/AudioTestSupport.h"

using namespace QelAudioTest;
using Engine::AudioSource;
using Engine::AudioSystem;

namespace {

// Compares the play state and position of an AudioSource with the number of frames the mix has
// advanced. SetUp opens the Silent backend on the shared AudioSystem, StepFrames moves it on, and
// tests read Mixed before and after, since the count need not start at zero. The source is a
// fixture member, so a test begins with a new one.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override { AudioSystem::Default().Open(Engine::AudioBackendKind::Silent, nullptr); }
    int64_t Mixed() const { return AudioSystem::Default().MixedFrames(); }
    AudioSource source;
};

}  // namespace

TEST_F(AudioSourceTest, PositionFollowsTheMixedFramesExactly) {
    // Ten seconds, so that the 1.5 s stepped below cannot reach the end.
    source.SetClip(ConstantClip(10 * 44100));
    source.Play();
    int64_t start = Mixed();
    StepFrames(90);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.timeSamples(), Mixed() - start);
    EXPECT_NEAR(source.time(), 1.5f, 1.0f / 44100);
}

TEST_F(AudioSourceTest, PauseKeepsThePositionAndStopRewinds) {
    source.SetClip(ConstantClip(10 * 44100));
    source.Play();
    StepFrames(30);
    source.Pause();
    int64_t paused = source.timeSamples();
    StepFrames(30);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.isPaused());
    EXPECT_EQ(source.timeSamples(), paused);

    source.UnPause();
    // Read after UnPause, so the frames mixed during the pause are left out of the expected
    // position.
    int64_t resumedAt = Mixed();
    StepFrames(10);
    EXPECT_EQ(source.timeSamples(), paused + Mixed() - resumedAt);

    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.timeSamples(), 0);
}

TEST_F(AudioSourceTest, AClipEndsOnceOrWrapsWhenLooping) {
    const int64_t length = 44100 / 4;
    // The same source serves both passes, so the second also shows that a source that ran to its
    // end can play again.
    for (bool loop : {false, true}) {
        source.SetClip(ConstantClip(length));
        source.SetLoop(loop);
        source.Play();
        int64_t start = Mixed();
        StepFrames(20);  // a third of a second: past the end
        int64_t played = Mixed() - start;
        EXPECT_EQ(source.isPlaying(), loop) << "loop " << loop;
        // The clip has 11025 frames. After some 14700 mixed frames a looping source stands near
        // 14700 - 11025 = 3675, while one that ended is back at 0.
        EXPECT_EQ(source.timeSamples(), loop ? played % length : 0) << "loop " << loop;
    }
}

TEST_F(AudioSourceTest, ANewClipOnAPlayingSourcePlaysFromItsStart) {
    source.SetClip(ConstantClip(44100));
    source.Play();
    StepFrames(10);
    // Length, level and name all differ from the first clip; the source stays playing without
    // another Play.
    source.SetClip(ConstantClip(2 * 44100, 1000, "next"));
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.timeSamples(), 0);
    EXPECT_EQ(source.clip()->name(), "next");
}

TEST_F(AudioSourceTest, WithoutAClipNothingPlays) {
    source.Play();
    StepFrames(2);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.timeSamples(), 0);
    EXPECT_EQ(source.time(), 0);
}

TEST_F(AudioSourceTest, PositionAndVolumeStayInRange) {
    source.SetClip(ConstantClip(44100));
    struct Case {
        float set;
        int64_t frames;
    };
    // Times are held between 0 and the clip's length: 7 s on a one-second clip gives 44100, one
    // past the last frame.
    for (Case c : {Case{-1.0f, 0}, Case{0.5f, 22050}, Case{1.0f, 44100}, Case{7.0f, 44100}}) {
        source.SetTime(c.set);
        EXPECT_EQ(source.timeSamples(), c.frames) << c.set;
    }
    // Volumes are held between 0 and 1. The values chosen are exact as floats, so they can be
    // compared for equality.
    for (auto [set, kept] : {std::pair{-0.5f, 0.0f}, {0.25f, 0.25f}, {3.0f, 1.0f}}) {
        source.SetVolume(set);
        EXPECT_EQ(source.volume(), kept) << set;
    }
}
