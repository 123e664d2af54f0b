// The effects pool: sources taken from the last, the longest-playing one taken over when all
// are busy, stopping, caching and extra sources.
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "tests/appaudio/AppAudioFixture.h"

using namespace QelAppAudioTest;

namespace {

class EffectsTest : public AppAudioTest {
protected:
    // The base must run first, because the manager loads mixers from the folder it writes. The
    // frame then lets the stored volumes take effect before a test starts.
    void SetUp() override {
        AppAudioTest::SetUp();
        CreateManager();
        Frames(1);
    }
    // Two seconds is far longer than the few frames these tests step, so no effect ends by itself
    // and frees a source unexpectedly. Made from memory, the clip needs no file.
    std::shared_ptr<Engine::AudioClip> Clip(const std::string& pName) {
        return Engine::AudioClip::FromPcm(pName, Tone(2.0f, 440));
    }
    // Position in the pool, or -1 for a source that is not in it, null included.
    int IndexOf(const Engine::AudioSource* pSource) {
        for (size_t i = 0; i < Sfx().Sources().size(); ++i)
            if (Sfx().Sources()[i].Get() == pSource) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace

// The search runs from index 7 downwards, so the second effect gets 6. Once 7 is stopped it is
// chosen again, ahead of 5 to 0, which were never used.
TEST_F(EffectsTest, FreeSourcesAreTakenFromTheLast) {
    EXPECT_EQ(IndexOf(Sfx().Play(Clip("a"))), 7);
    EXPECT_EQ(IndexOf(Sfx().Play(Clip("b"))), 6);
    Frames(1);
    Sfx().Sources()[7]->Stop();
    EXPECT_EQ(IndexOf(Sfx().Play(Clip("c"), 0.5f, true)), 7);
    EXPECT_EQ(Sfx().Sources()[7]->volume(), 0.5f);
    EXPECT_TRUE(Sfx().Sources()[7]->loop());
}

TEST_F(EffectsTest, ANinthEffectTakesOverTheLongestPlayingSource) {
    struct Case {
        int framesBetween;  // between the first eight starts
        int takenOver;      // the pool index the ninth effect lands on
    };
    // With a frame between starts, source 7 started first and has played longest, so it is taken
    // over. With none, all eight stand at the same position and the tie goes to index 0.
    for (Case c : {Case{1, 7}, Case{0, 0}}) {
        // Frees the pool for the next case, and clearing the lines lets its warning count start
        // from zero.
        Sfx().StopAll(false);
        lines.clear();
        for (int i = 0; i < 8; ++i) {
            ASSERT_NE(Sfx().Play(Clip("effect" + std::to_string(i))), nullptr);
            Frames(c.framesBetween);
        }
        EXPECT_EQ(CountLines("Ran out of unused AudioSources", Engine::LogLevel::Warning), 0);
        Engine::AudioSource* ninth = Sfx().Play(Clip("ninth"));
        EXPECT_EQ(
            CountLines("Ran out of unused AudioSources. Consider increasing the count of shared sources.",
                       Engine::LogLevel::Warning),
            1);
        EXPECT_EQ(IndexOf(ninth), c.takenOver) << c.framesBetween;
        EXPECT_EQ(ninth->clip()->name(), "ninth");
        // A source taken over must start the new clip from its beginning, not from where the old
        // one stood.
        EXPECT_EQ(ninth->time(), 0);
        EXPECT_TRUE(ninth->isPlaying());
    }
}

TEST_F(EffectsTest, StopAllStopsEveryEffectAndMayDestroyTheClips) {
    // Playing by name puts the clip in the cache, whereas the clip object in the next line is
    // handed over directly.
    Sfx().Play("blip", 1, true);
    Sfx().Play(Clip("long"));
    EXPECT_TRUE(Sfx().IsCached("blip"));
    Sfx().StopAll(false);
    for (auto& source : Sfx().Sources()) EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(Sfx().IsCached("blip"));
    // The looping effect went to source 7, and a plain stop leaves its clip in place. Passing true
    // below clears both the cache and the sources.
    EXPECT_NE(Sfx().Sources()[7]->clip(), nullptr);

    Sfx().StopAll(true);
    EXPECT_FALSE(Sfx().IsCached("blip"));
    for (auto& source : Sfx().Sources()) EXPECT_EQ(source->clip(), nullptr);
}

TEST_F(EffectsTest, PreloadingAndTheCacheReportWhatTheyCannotDo) {
    Sfx().Preload("blip");
    EXPECT_TRUE(Sfx().IsCached("blip"));
    // A second preload is harmless: it logs and leaves the cached clip alone.
    Sfx().Preload("blip");
    EXPECT_EQ(CountLines("Attempted to preload blip but it is already cached", Engine::LogLevel::Info), 1);
    Sfx().RemoveFromCache("other");
    EXPECT_EQ(CountLines("other was not found in the cache", Engine::LogLevel::Info), 1);
    Sfx().Play("blip");
    // Also takes the clips off the sources, unlike the music player, whose tracks play on after
    // their cache is destroyed.
    Sfx().DestroyCache();
    EXPECT_FALSE(Sfx().IsCached("blip"));
    for (auto& source : Sfx().Sources()) EXPECT_EQ(source->clip(), nullptr);
}

TEST_F(EffectsTest, ADynamicSourceJoinsThePoolAndTheEffectsMixer) {
    Engine::AudioSource extra;
    Sfx().AddDynamicSource(&extra);
    ASSERT_EQ(Sfx().Sources().size(), 9u);
    EXPECT_EQ(extra.outputAudioMixerGroup()->audioMixer()->name(), "SoundEffects");
    // The new source was appended at index 8, so the search from the end reaches it before the
    // original eight.
    EXPECT_EQ(Sfx().Play(Clip("first")), &extra);
}

TEST_F(EffectsTest, AMissingClipIsLoggedAndPlaysNothing) {
    EXPECT_EQ(Sfx().Play("no-such-effect"), nullptr);
    EXPECT_EQ(CountLines("No audio clip at 'Audio/SoundEffects/no-such-effect'", Engine::LogLevel::Error), 1);
    // The overload taking a clip has its own message, because without a clip there is no path to
    // report.
    EXPECT_EQ(Sfx().Play(std::shared_ptr<Engine::AudioClip>()), nullptr);
    EXPECT_EQ(CountLines("Sound effect without a clip", Engine::LogLevel::Error), 1);
    for (auto& source : Sfx().Sources()) EXPECT_FALSE(source->isPlaying());
}
