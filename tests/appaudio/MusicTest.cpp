// The music player: fades advanced per frame, pausing and stopping with a fade, resuming, the
// track-name check and the position operations.
#include "app/audio/AudioHelpers.h"
#include "engine/audio/AudioSource.h"
#include "tests/appaudio/AppAudioFixture.h"

using namespace QelAppAudioTest;
using Obrin::Core::PlaybackParams;
using Obrin::Core::Track;

namespace {

// The index keeps its default, which puts the piece on track 0, the one Source() returns when
// called without an argument.
PlaybackParams Music(const std::string& pName, float pFade, float pVolume = 1) {
    PlaybackParams params;
    params.filename = pName;
    params.fadeDuration = pFade;
    params.endVolume = pVolume;
    return params;
}

class MusicTest : public AppAudioTest {
protected:
    void SetUp() override {
        AppAudioTest::SetUp();
        CreateManager();
        Frames(1);
    }
    // Returns a reference without a null check, so the manager and the track must exist.
    Engine::AudioSource& Source(int pTrack = 0) { return *Bgm().GetTrack(pTrack)->source.Get(); }
};

}  // namespace

TEST_F(MusicTest, AFadeOfSixTenthsOfASecondReachesItsEndVolume) {
    int callbacks = 0;
    PlaybackParams params = Music("theme-a", 0.6f);
    // Captures the local counter by reference, so the fade has to finish or be dropped before the
    // test returns.
    params.fadeCallback = [&] { ++callbacks; };
    Track* track = Bgm().Play(params);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->currentBgmName, "theme-a");
    EXPECT_TRUE(Source().isPlaying());
    EXPECT_EQ(Source().volume(), 0);

    // 18 frames are 0.3 s, half of the fade, and the linear rise stands at 0.5.
    Frames(18);
    EXPECT_NEAR(Source().volume(), 0.5f, 1e-4);
    EXPECT_EQ(callbacks, 0);
    Frames(18);  // 0.6 s, give or take the rounding of the frame step
    EXPECT_NEAR(Source().volume(), 1, 1e-5);
    // Sums of 1/60 may fall just short of 0.6 after 36 frames, so the exact volume and the
    // callback are checked one frame later.
    Frames(1);
    EXPECT_EQ(Source().volume(), 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(Bgm().ActiveTweenIndeces().empty());
    // The finished fade is gone from the active list, so more frames must not call back again.
    Frames(5);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(MusicTest, StopMusicWithAFadeLeavesTheSourceRunningSilentAndRewound) {
    Track* track = Bgm().Play(Music("theme-a", 0));
    Frames(30);
    Obrin::QELWorld::AudioHelpers::StopMusic(track, 0.45f);
    // 0.45 s is 27 frames, and one more covers the rounding of the step.
    Frames(28);  // 0.45 s and a frame
    EXPECT_TRUE(Source().isPlaying());
    EXPECT_EQ(Source().volume(), 0);
    // Zero means rewound: a later resume would start from the beginning, although the source
    // itself keeps moving, as the next lines show.
    EXPECT_EQ(track->resumeTime, 0);
    float position = Source().time();
    Frames(6);
    EXPECT_GT(Source().time(), position);

    // The next piece goes on the running source and fades in from silence.
    Track* next = Bgm().Play(Music("theme-b", 0.6f));
    EXPECT_EQ(next, track);
    EXPECT_EQ(track->currentBgmName, "theme-b");
    EXPECT_EQ(Source().clip()->name(), "theme-b");
    EXPECT_EQ(Source().volume(), 0);
    // 36 frames for 0.6 s and one for rounding, after which the volume is exactly 1.
    Frames(37);
    EXPECT_EQ(Source().volume(), 1);
}

TEST_F(MusicTest, StopMusicWithoutAFadeStopsAtOnce) {
    Track* track = Bgm().Play(Music("theme-a", 0));
    Frames(10);
    // A fade of 0 takes the other path: the source stops and rewinds within the call, so no frames
    // follow before the checks.
    Obrin::QELWorld::AudioHelpers::StopMusic(track, 0);
    EXPECT_FALSE(Source().isPlaying());
    EXPECT_EQ(Source().time(), 0);
}

TEST_F(MusicTest, PauseKeepsThePositionThatResumeStartsFrom) {
    // Runs both kinds of pause. Without a fade the source stops and keeps its volume of 1; with
    // one it goes on running at volume 0.
    for (float fade : {0.0f, 0.5f}) {
        Bgm().Play(Music("theme-a", 0));
        Bgm().SetPlayhead(0, 0.25f);
        // 15 frames are 0.25 s, so the position is about 0.5 s, well inside the 2 s clip and clear
        // of its loop point.
        Frames(15);
        float position = Source().time();
        Bgm().Pause(0, fade, false);
        // The position is noted when the pause is requested, not when its fade ends.
        EXPECT_FLOAT_EQ(Bgm().GetTrack(0)->resumeTime, position);
        Frames(31);
        EXPECT_EQ(Source().isPlaying(), fade > 0) << fade;
        EXPECT_EQ(Source().volume(), fade > 0 ? 0.0f : 1.0f) << fade;

        // After the faded pause the source has run on for about half a second, so resuming must
        // jump back to the noted position. With a fade of 0 the volume of 0.8 applies at once and
        // no tween remains.
        Bgm().Resume(0, 0, 0.8f);
        EXPECT_TRUE(Source().isPlaying());
        EXPECT_FLOAT_EQ(Source().time(), position);
        EXPECT_FLOAT_EQ(Source().volume(), 0.8f);
        EXPECT_TRUE(Bgm().ActiveTweenIndeces().empty());
        // Clears the track's state so that the second case starts like the first.
        Bgm().Stop(0);
    }
}

TEST_F(MusicTest, ANameThatIsNotOnTheTrackChangesNothing) {
    Bgm().Play(Music("theme-a", 0));
    PlaybackParams other = Music("theme-b", 0, 0.2f);
    // Three things differ from what is playing: name, volume and loop. The name check comes before
    // the others are applied, so none of them may change.
    other.loop = false;
    Bgm().SetParams(other);
    EXPECT_EQ(CountLines("Track name mismatch! 'theme-a' -> 'theme-b'. Use Play() if clip needs to change",
                         Engine::LogLevel::Error),
              1);
    EXPECT_EQ(Source().volume(), 1);
    EXPECT_TRUE(Source().loop());
    EXPECT_EQ(Source().clip()->name(), "theme-a");
}

TEST_F(MusicTest, PositionOperationsWithoutAClipWarn) {
    // Wraps each operation so that it returns a float, with the yes or no of SetPlayhead turned
    // into 1 or 0. All use track 1, where no test music was put.
    struct Case {
        const char* warning;
        std::function<float()> call;
        float result;
    };
    std::vector<Case> cases = {
        {"You attempted to get the playhead of a non-existent clip!", [&] { return Bgm().GetPlayhead(1); },
         0},
        {"You attempted to set the playhead of a non-existent clip!",
         [&] { return Bgm().SetPlayhead(1, 1) ? 1.0f : 0.0f; }, 0},
        {"You attempted to adjust the playhead of a non-existent clip!",
         [&] { return Bgm().AdjustBgmPlayhead(1, 1); }, 0},
        {"You attempted to get the duration of a non-existent clip!", [&] { return Bgm().GetDuration(1); },
         0},
    };
    // The texts differ from one another, so a count of 1 ties each warning to its own operation.
    for (auto& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.warning;
        EXPECT_EQ(CountLines(c.warning, Engine::LogLevel::Warning), 1) << c.warning;
    }
}

TEST_F(MusicTest, PositionOperationsKeepWithinTheClip) {
    Bgm().Play(Music("theme-a", 0));
    EXPECT_FLOAT_EQ(Bgm().GetDuration(0), 2.0f);
    // Five seconds exceeds the 2 s clip. The call warns and moves to the end, yet still reports
    // success.
    EXPECT_TRUE(Bgm().SetPlayhead(0, 5));
    EXPECT_EQ(CountLines("Requested playhead time exceeds clip duration", Engine::LogLevel::Warning), 1);
    EXPECT_FLOAT_EQ(Bgm().GetPlayhead(0), 2.0f);
    // Adjustments are relative and return the resulting position: 2.0 - 0.5 is 1.5, then -9 is
    // held at 0, and +9 from there is held at 2.0.
    EXPECT_FLOAT_EQ(Bgm().AdjustBgmPlayhead(0, -0.5f), 1.5f);
    EXPECT_FLOAT_EQ(Bgm().AdjustBgmPlayhead(0, -9), 0);
    EXPECT_FLOAT_EQ(Bgm().AdjustBgmPlayhead(0, 9), 2.0f);
}

TEST_F(MusicTest, AFadeCallbackMayStartTheNextFade) {
    PlaybackParams params = Music("theme-a", 0.1f);
    // Starts a fade on the same track while the player is still stepping its tweens. The finished
    // fade must not overwrite or remove the new one when the callback returns.
    params.fadeCallback = [&] { Bgm().FadeTo(0, 0.25f, 0.1f); };
    Bgm().Play(params);
    Frames(7);  // the first fade is over, the second runs
    ASSERT_EQ(Bgm().ActiveTweenIndeces().size(), 1u);
    // A start value of 1 shows that the first fade had reached its end before the callback ran.
    EXPECT_EQ(Bgm().GetTrack(0)->fadeTween.startValue, 1);
    EXPECT_EQ(Bgm().GetTrack(0)->fadeTween.endValue, 0.25f);
    // 0.1 s is 6 frames, so 7 are enough to finish the second fade and empty the list.
    Frames(7);
    EXPECT_EQ(Source().volume(), 0.25f);
    EXPECT_TRUE(Bgm().ActiveTweenIndeces().empty());
}

TEST_F(MusicTest, ClipsComeFromTheCacheOrTheMusicFolder) {
    PlaybackParams params = Music("theme-b", 0);
    // Caching has to be asked for with this flag; without it a played clip does not stay in the
    // cache.
    params.cache = true;
    params.index = 1;
    ASSERT_NE(Bgm().Play(params), nullptr);
    EXPECT_TRUE(Bgm().IsCached("theme-b"));
    EXPECT_FALSE(Bgm().IsCached("theme-a"));
    // Puts the clip on the track without starting it and without caching it, which is why the
    // removal below finds nothing.
    Bgm().Preload(0, "theme-a");
    EXPECT_EQ(Bgm().GetTrack(0)->currentBgmName, "theme-a");
    EXPECT_FALSE(Source(0).isPlaying());

    Bgm().RemoveFromCache("theme-a");
    EXPECT_EQ(CountLines("theme-a was not found in the cache", Engine::LogLevel::Info), 1);
    Bgm().DestroyCache();
    EXPECT_FALSE(Bgm().IsCached("theme-b"));
    EXPECT_TRUE(Source(1).isPlaying());  // the clip on the track plays on
}

TEST_F(MusicTest, AMissingClipIsLoggedAndPlaysNothing) {
    Bgm().Play(Music("theme-a", 0));
    // The lookup fails before the track is touched, so the earlier piece and its name stay where
    // they were.
    EXPECT_EQ(Bgm().Play(0, "no-such-music"), nullptr);
    EXPECT_EQ(CountLines("No audio clip at 'Audio/Music/no-such-music'", Engine::LogLevel::Error), 1);
    EXPECT_EQ(Bgm().GetTrack(0)->currentBgmName, "theme-a");
    EXPECT_EQ(Bgm().Play(nullptr, Music("other", 0)), nullptr);
    EXPECT_EQ(CountLines("Music 'other' has no clip", Engine::LogLevel::Error), 1);
    // Tracks are 0 and 1. An index out of range is logged and gives null, even though the clip
    // itself exists.
    EXPECT_EQ(Bgm().Play(5, "theme-a"), nullptr);
    EXPECT_EQ(CountLines("there is no music track 5", Engine::LogLevel::Error), 1);
}
