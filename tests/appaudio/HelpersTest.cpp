// The mediators' sound helpers over clips from a real bundle: variants, the shared music
// parameters, stopping, and what happens without a clip or a player. Also the trace lines and
// what a recording of the output holds.
#include <nlohmann/json.hpp>

#include <set>

#include "app/audio/AudioAssets.h"
#include "app/audio/AudioHelpers.h"
#include "app/frame/PlaybackParams.h"
#include "engine/app/Trace.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "tests/appaudio/AppAudioFixture.h"

using namespace QelAppAudioTest;
namespace Helpers = Obrin::QELWorld::AudioHelpers;
using Obrin::QELWorld::BundleType;

namespace {

class HelpersTest : public AppAudioTest {
protected:
    // Builds the bundle in memory from files written to the data folder, then creates the manager.
    // A fatal failure on the way leaves SetUp, and the test body does not run.
    void SetUp() override {
        AppAudioTest::SetUp();
        Engine::BundleWriter writer("audio");
        for (const char* name :
             {"button-tap", "pop-star-0", "pop-star-1", "pop-star-2", "world01-map-music"}) {
            std::string file = DataFile(std::string("bundle/") + name + ".wav");
            // Music gets 2 s so that it is still running when a test looks at it; effects get 0.1
            // s.
            WriteWav(file, Tone(std::string(name).find("music") != std::string::npos ? 2.0f : 0.1f, 660));
            // Stored under a folder and with an extension, while the tests ask by bare name, so
            // the loader has to bridge the two.
            ASSERT_TRUE(writer.AddAsset(std::string("audio/") + name + ".wav", ReadFile(file), nullptr));
        }
        auto bytes = writer.Build(nullptr);
        ASSERT_TRUE(bytes);
        std::string error;
        bundle = Engine::AssetBundle::LoadFromMemory(std::move(*bytes), &error);
        ASSERT_TRUE(bundle) << error;
        // Stands in for a mediator's clip lookup. It answers just for the Audio bundle, so asking
        // for another type is an easy way to get a missing clip. It reads the member when called,
        // not when it is created.
        lookup = [this](const std::string& pName, BundleType pType) {
            return pType == BundleType::Audio ? Obrin::Core::LoadBundleClip(bundle, pName) : nullptr;
        };
        params = std::make_shared<Obrin::Core::PlaybackParams>();
        params->fadeDuration = 0.6f;
        CreateManager();
        Frames(1);
    }
    std::shared_ptr<Engine::AssetBundle> bundle;
    Helpers::ClipLookup lookup;
    std::shared_ptr<Obrin::Core::PlaybackParams> params;
};

}  // namespace

TEST_F(HelpersTest, PlaySoundPicksAVariantOnlyWhenThereAreSeveral) {
    // With 0 or 1 variants the name is used as it stands. With 3, a number from 0 to 2 is
    // appended, which is why the prefix below ends in a hyphen.
    for (int variants : {0, 1}) {
        Engine::AudioSource* source =
            Helpers::PlaySound(lookup, "button-tap", BundleType::Audio, variants, 1, false);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->clip()->name(), "button-tap");
    }
    // A fixed seed makes the picks the same on each run, so the test cannot fail by chance.
    Engine::Random::Seed(7);
    std::set<std::string> seen;
    // Sixty plays go through a pool of eight without a frame between them, so sources get taken
    // over. The clip name is therefore read right after each play.
    for (int i = 0; i < 60; ++i) {
        Engine::AudioSource* source =
            Helpers::PlaySound(lookup, "pop-star-", BundleType::Audio, 3, 0.5f, false);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->volume(), 0.5f);
        seen.insert(source->clip()->name());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"pop-star-0", "pop-star-1", "pop-star-2"}));
}

TEST_F(HelpersTest, AMissingClipIsLoggedAndPlaysNothing) {
    // Three ways to have no clip: an unknown effect, a known name asked of the wrong bundle, and
    // unknown music. Each must return null, log the name and leave both players untouched.
    EXPECT_EQ(Helpers::PlaySound(lookup, "no-such-sound", BundleType::Audio, 1, 1, false), nullptr);
    EXPECT_EQ(Helpers::PlaySound(lookup, "button-tap", BundleType::Common, 1, 1, false), nullptr);
    EXPECT_EQ(Helpers::PlayMusic(lookup, "world07-map-music", BundleType::Audio, params), nullptr);
    EXPECT_EQ(CountLines("No audio clip 'no-such-sound' in the Audio bundle; nothing plays",
                         Engine::LogLevel::Error),
              1);
    EXPECT_EQ(CountLines("No audio clip 'button-tap' in the Common bundle", Engine::LogLevel::Error), 1);
    EXPECT_EQ(CountLines("No audio clip 'world07-map-music'", Engine::LogLevel::Error), 1);
    for (auto& source : Sfx().Sources()) EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(Bgm().IsPlaying(0));
}

TEST_F(HelpersTest, PlayMusicUsesTheSharedParameters) {
    Obrin::Core::Track* track = Helpers::PlayMusic(lookup, "world01-map-music", BundleType::Audio, params);
    ASSERT_NE(track, nullptr);
    // The helper writes the clip name into the shared parameters, so whoever holds them sees what
    // was last asked for.
    EXPECT_EQ(params->filename, "world01-map-music");
    EXPECT_EQ(track->index, 0);
    EXPECT_TRUE(Bgm().IsPlaying(0));
    EXPECT_EQ(Bgm().GetTrackVolume(0), 0);  // fading in over 0.6 s
    EXPECT_EQ(Bgm().ActiveTweenIndeces(), std::vector<int>{0});
    // A fade of 0 stops the source at once, with no frame needed.
    Helpers::StopMusic(track, 0);
    EXPECT_FALSE(Bgm().IsPlaying(0));
}

TEST_F(HelpersTest, StopAllSoundKeepsTheCache) {
    // Fills the cache from the data folder so that there is something to keep; the bundle sound
    // below is merely what gets stopped.
    Sfx().Preload("blip");
    Helpers::PlaySound(lookup, "button-tap", BundleType::Audio, 1, 1, true);
    Helpers::StopAllSound();
    for (auto& source : Sfx().Sources()) EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(Sfx().IsCached("blip"));
}

TEST_F(HelpersTest, WithoutAnAudioManagerNothingPlays) {
    // Destroys the manager made in SetUp, and the static accessor must then give null instead of a
    // stale player.
    Engine::World::Instance().Reset();
    EXPECT_EQ(Obrin::Core::AudioManager::SFX(), nullptr);
    EXPECT_EQ(Helpers::PlaySound(lookup, "button-tap", BundleType::Audio, 1, 1, false), nullptr);
    EXPECT_EQ(Helpers::PlayMusic(lookup, "world01-map-music", BundleType::Audio, params), nullptr);
    // The stop helpers are called for their lack of effect: they must cope without a player, and
    // StopMusic also with a null track.
    Helpers::StopAllSound();
    Helpers::StopMusic(nullptr, 0.45f);
    EXPECT_EQ(CountLines("There is no audio manager to play 'button-tap'", Engine::LogLevel::Error), 1);
}

TEST_F(HelpersTest, BundleClipsAreDecodedOnceWhileInUse) {
    auto first = Obrin::Core::LoadBundleClip(bundle, "button-tap");
    ASSERT_NE(first, nullptr);
    // Compares pointers, so an equal but newly decoded clip would fail. Holding first is what
    // keeps the decoded clip in use.
    EXPECT_EQ(Obrin::Core::LoadBundleClip(bundle, "button-tap"), first);
    bundle->Unload();
    // An unloaded bundle gives nothing more, even for a clip that is still alive elsewhere.
    EXPECT_EQ(Obrin::Core::LoadBundleClip(bundle, "button-tap"), nullptr);
    EXPECT_NE(first->samples(), 0);  // what was taken stays usable
}

TEST_F(HelpersTest, TheTraceTellsWhatPlaysStopsAndFades) {
    std::string path = DataFile("trace.jsonl");
    // Opened after SetUp, so nothing from creating the manager gets into the trace.
    ASSERT_TRUE(Engine::Trace::Open(path, nullptr));
    Obrin::Core::Track* track = Helpers::PlayMusic(lookup, "world01-map-music", BundleType::Audio, params);
    Helpers::PlaySound(lookup, "button-tap", BundleType::Audio, 1, 1, false);
    // No frames are stepped in this test, so the fade in is still at its start when this replaces
    // it with a fade out. The trace records the request and does not wait for a fade to finish.
    Helpers::StopMusic(track, 0.45f);
    Bgm().Pause(0);
    Helpers::StopAllSound();
    Helpers::StopMusic(track, 0);
    // Closed before reading, so that the whole trace is in the file.
    Engine::Trace::Close();

    std::vector<std::string> seen;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) {
        auto line = nlohmann::json::parse(text);
        if (line["kind"] != "audio") continue;
        // Music lines carry a track number and effect lines a source number, which is how the two
        // are told apart here.
        std::string where =
            line.contains("track") ? "track " + line["track"].dump() : "source " + line["source"].dump();
        seen.push_back(line["action"].get<std::string>() + " " + line["clip"].get<std::string>() + " " +
                       where);
    }
    // Starting music with a fade writes two lines, play and then fade. The effect is on source 7
    // because the pool is searched from the end.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "play world01-map-music track 0",
                        "fade world01-map-music track 0",
                        "play button-tap source 7",
                        "fade world01-map-music track 0",
                        "pause world01-map-music track 0",
                        "stop button-tap source 7",
                        "stop world01-map-music track 0",
                    }));
}

TEST_F(HelpersTest, ARecordingIsSilentBeforeATapAndSoundsAfter) {
    std::string path = DataFile("tap.wav");
    ASSERT_TRUE(Engine::AudioSystem::Default().RecordTo(path, nullptr));
    // Thirty frames before the tap and thirty after it, so the tap falls in the middle of the
    // recording.
    Frames(30);
    Helpers::PlaySound(lookup, "button-tap", BundleType::Audio, 1, 1, false);
    Frames(30);
    Engine::AudioSystem::Default().StopRecording();

    std::vector<uint8_t> bytes = ReadFile(path);
    // A WAV file with a plain header has 44 bytes before the samples, so a larger size means that
    // some sound data was written.
    ASSERT_GT(bytes.size(), 44u);
    // Scans a range of frames, each 4 bytes long: two channels of 16 bits, low byte first. The
    // cast to int16_t restores the sign, so the bytes 00 and 80 become -32768. The at + 1 test
    // keeps the scan inside the file when a range runs past its end.
    auto peak = [&](size_t pFromFrame, size_t pToFrame) {
        int high = 0;
        for (size_t at = 44 + pFromFrame * 4; at + 1 < bytes.size() && at < 44 + pToFrame * 4; at += 2)
            high = std::max(high,
                            std::abs(static_cast<int>(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8))));
        return high;
    };
    // The data size divided by 4 is the number of frames, and by 8 it is half of them, the moment
    // of the tap.
    size_t half = (bytes.size() - 44) / 8;
    EXPECT_EQ(peak(0, half), 0);
    // The tone was written at level 0.5, a peak of about 16383, so 8000 leaves room for the mix
    // while still ruling out a faint remnant.
    EXPECT_GT(peak(half, half + 4410), 8000);  // the tap, at full volume
}
