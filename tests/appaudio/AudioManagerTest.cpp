// The audio manager: its players and sources, the one-instance rule, and the stored master
// volumes applied as snapshot weights on the first step.
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "tests/appaudio/AppAudioFixture.h"

using namespace QelAppAudioTest;
using Obrin::Core::AudioManager;
using Obrin::Core::BGMManager;
using Obrin::Core::SFXManager;

namespace {

// Null when the source is null or has no group, so a test can assert on the result instead of
// crashing halfway along the chain.
Engine::AudioMixer* MixerOf(const Engine::AudioSource* pSource) {
    return pSource && pSource->outputAudioMixerGroup() ? pSource->outputAudioMixerGroup()->audioMixer()
                                                       : nullptr;
}

}  // namespace

TEST_F(AppAudioTest, CreationMakesTwoLoopingTracksAndEightSharedSources) {
    AudioManager* manager = CreateManager();
    std::vector<Engine::AudioSource*> sources;
    manager->gameObject()->GetComponentsInChildren(sources);
    // Two music tracks and eight shared effect sources make ten.
    EXPECT_EQ(sources.size(), 10u);

    // An assertion, not an expectation, because the loop dereferences both tracks.
    ASSERT_EQ(Bgm().TrackCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const Obrin::Core::Track* track = Bgm().GetTrack(i);
        EXPECT_EQ(track->index, i);
        EXPECT_EQ(track->currentBgmName, "");
        EXPECT_TRUE(track->source->loop());
        ASSERT_NE(MixerOf(track->source.Get()), nullptr);
        EXPECT_EQ(MixerOf(track->source.Get())->name(), "BackgroundMusic");
        EXPECT_EQ(track->source->outputAudioMixerGroup()->name(), "Master");
    }
    ASSERT_EQ(Sfx().Sources().size(), 8u);
    for (auto& source : Sfx().Sources()) EXPECT_EQ(MixerOf(source.Get())->name(), "SoundEffects");
    EXPECT_EQ(CountLines("BGM Volume: 1", Engine::LogLevel::Info), 1);
    EXPECT_EQ(CountLines("SFX Volume: 1", Engine::LogLevel::Info), 1);
}

TEST_F(AppAudioTest, ASecondManagerOnlyLogsAnError) {
    CreateManager();
    BGMManager* first = AudioManager::BGM();
    // The component is still created and returned, but it builds no sources below its object, and
    // the static accessor keeps pointing at the first manager's player.
    AudioManager* second = CreateManager();
    EXPECT_EQ(CountLines("must be created only once", Engine::LogLevel::Error), 1);
    EXPECT_EQ(AudioManager::BGM(), first);
    std::vector<Engine::AudioSource*> sources;
    second->gameObject()->GetComponentsInChildren(sources);
    EXPECT_TRUE(sources.empty());
}

// A stored volume v above 0 gives an unmuted weight of 0.4 + 0.6 * v, and the muted weight is the
// rest up to 1: 0.5 gives 0.7 and 0.3, 0.25 gives 0.55 and 0.45. Zero is a case of its own, with
// weights 1 and 0 instead of the 0.6 and 0.4 the line would give.
TEST_F(AppAudioTest, StoredVolumesBecomeSnapshotWeightsOnTheFirstStep) {
    struct Case {
        float stored;  // negative: nothing stored
        float muted, unmuted;
    };
    for (Case c :
         {Case{-1, 0, 1}, Case{1, 0, 1}, Case{0.5f, 0.3f, 0.7f}, Case{0.25f, 0.45f, 0.55f}, Case{0, 1, 0}}) {
        // Without the reset the next CreateManager would hit the one-instance rule and the new
        // stored value would not be read.
        Engine::World::Instance().Reset();
        Engine::PlayerPrefs::DeleteAll();
        if (c.stored >= 0) {
            Engine::PlayerPrefs::SetFloat("MUSIC_VOL", c.stored);
            Engine::PlayerPrefs::SetFloat("SOUND_VOL", c.stored);
        }
        CreateManager();
        // The weights are applied by the first audio step, so one frame has to pass before they
        // are checked.
        Frames(1);
        float expectedBase = c.stored >= 0 ? c.stored : 1;
        EXPECT_FLOAT_EQ(Bgm().GetBaseVolume(), expectedBase);
        EXPECT_FLOAT_EQ(Sfx().GetVolume(), expectedBase);
        for (auto weights : {BGMManager::ONE_WEIGHT, SFXManager::ONE_WEIGHT}) {
            EXPECT_NEAR(weights[0], c.muted, 1e-6) << c.stored;
            EXPECT_NEAR(weights[1], c.unmuted, 1e-6) << c.stored;
        }
        // The static weights are checked above; this checks that the same numbers reached the
        // mixers behind the sources of both players.
        for (auto* source : {Bgm().GetTrack(0)->source.Get(), Sfx().Sources().front().Get()}) {
            EXPECT_NEAR(MixerOf(source)->SnapshotWeight("Muted"), c.muted, 1e-6) << c.stored;
            EXPECT_NEAR(MixerOf(source)->SnapshotWeight("Unmuted"), c.unmuted, 1e-6) << c.stored;
        }
    }
}

TEST_F(AppAudioTest, StoredVolumesAreReadOnlyOnce) {
    Engine::PlayerPrefs::SetFloat("MUSIC_VOL", 0.5f);
    CreateManager();
    Frames(1);
    // Written after the first step, so the running manager must not pick it up, however many
    // frames follow.
    Engine::PlayerPrefs::SetFloat("MUSIC_VOL", 0.0f);
    Frames(3);
    EXPECT_FLOAT_EQ(Bgm().GetBaseVolume(), 0.5f);
    // A direct call takes effect at once, with no frame in between, and 0 lands on the fully muted
    // snapshot.
    Bgm().SetBaseVolume(0);
    EXPECT_EQ(BGMManager::ONE_WEIGHT[0], 1);
    EXPECT_EQ(BGMManager::ONE_WEIGHT[1], 0);
}

TEST_F(AppAudioTest, AMissingMixerAssetIsLoggedAndTheStandardMixerServes) {
    // Removed after SetUp wrote it and before the manager exists, since creating the manager is
    // what loads the mixers.
    std::filesystem::remove(DataFile("Audio/Snapshots/SoundEffects.json"));
    CreateManager();
    EXPECT_EQ(CountLines("Audio/Snapshots/SoundEffects", Engine::LogLevel::Error), 1);
    Sfx().SetVolume(0.5f);
    Engine::AudioMixer* mixer = MixerOf(Sfx().Sources().front().Get());
    ASSERT_NE(mixer, nullptr);
    // The replacement must have the Unmuted snapshot and follow the same volume rule, by which 0.5
    // gives 0.4 + 0.6 * 0.5 = 0.7.
    EXPECT_NEAR(mixer->SnapshotWeight("Unmuted"), 0.7f, 1e-6);
}
