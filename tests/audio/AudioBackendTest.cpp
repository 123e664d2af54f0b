// The device backend and the silent one keep the same time; without a device the choice
// falls back to silence.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioSource.h"
#include "tests/audio/AudioTestSupport.h"

using namespace QelAudioTest;
using Engine::AudioBackendKind;
using Engine::AudioSystem;

namespace {

class AudioBackendTest : public ::testing::Test {
protected:
    // SDL's "dummy" driver stands in for a device: it consumes sound without playing it.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override {
        // The default system is shared by the tests, so an open backend would carry over into the
        // next one.
        AudioSystem::Default().Close();
        // Tests here change the variable for the whole process, so it is put back for whatever
        // runs next.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

}  // namespace

TEST_F(AudioBackendTest, BothBackendsKeepTheSameTime) {
    for (auto [kind, name] :
         {std::pair{AudioBackendKind::Silent, "silent"}, {AudioBackendKind::SdlMixer, "sdl_mixer"}}) {
        std::string error;
        ASSERT_TRUE(AudioSystem::Default().Open(kind, &error)) << error;
        EXPECT_STREQ(AudioSystem::Default().BackendName(), name);
        Engine::AudioSource source;
        source.SetClip(ConstantClip(44100));
        source.Play();
        // Positions are measured from this count, since the mixer's clock need not be at 0 when
        // the source starts.
        int64_t start = AudioSystem::Default().MixedFrames();
        StepFrames(45);
        EXPECT_EQ(source.timeSamples(), AudioSystem::Default().MixedFrames() - start) << name;
        // 45 steps are expected to last 0.75 seconds, which is 33075 samples at 44100 per second.
        // The clip has 44100 samples, so it does not run out, and the tolerance is a single
        // sample.
        EXPECT_NEAR(source.time(), 0.75f, 1.0f / 44100) << name;
    }
}

TEST_F(AudioBackendTest, AutomaticChoiceIsSilentWithoutADevice) {
    for (const char* driver : {"dummy", "none"}) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        std::string note;
        EXPECT_TRUE(AudioSystem::Default().Open(AudioBackendKind::Auto, &note));
        // The automatic choice treats the dummy driver as no device, although the mixer backend
        // opens on it when asked for by kind, as in the test above.
        EXPECT_STREQ(AudioSystem::Default().BackendName(), "silent") << driver;
        EXPECT_NE(note.find("silent"), std::string::npos) << note;
    }
}

TEST_F(AudioBackendTest, AnUnknownDriverFailsTheDeviceBackendOnly) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    // A backend asked for by kind fails with a reason instead of falling back. Only the automatic
    // choice below turns the same bad driver into silence.
    EXPECT_FALSE(AudioSystem::Default().Open(AudioBackendKind::SdlMixer, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(AudioSystem::Default().Open(AudioBackendKind::Auto, &error));
    EXPECT_STREQ(AudioSystem::Default().BackendName(), "silent");
}
