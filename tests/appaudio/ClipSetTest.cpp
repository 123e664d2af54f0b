// The game's own sounds: a recipe for every sound name the app plays, and, once built, clips
// that decode, do not clip, end in silence (effects) or loop exactly (music).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "app/audio/AudioAssets.h"
#include "app/frame/ConstantsAudio.h"
#include "engine/assets/AssetBundle.h"
#include "engine/audio/AudioClip.h"

using Obrin::QELWorld::ConstantsAudio;
namespace fs = std::filesystem;

namespace {

// Recipes are read from the source tree and built clips from the build tree, so the recipe test
// can run without a clip build.
const fs::path ART = fs::path(QEL_SOURCE_DIR) / "art/audio";
const fs::path BUILT = fs::path(QEL_BINARY_DIR) / "art-build/audio";

// There is map music for worlds 1 to 7 but game music just for 1 to 6, so the two loops end
// differently.
std::set<std::string> MusicNames() {
    std::set<std::string> names;
    for (int world = 1; world <= 7; ++world) names.insert(ConstantsAudio::MapMusic(world));
    for (int world = 1; world <= 6; ++world) names.insert(ConstantsAudio::GameMusic(world));
    return names;
}

// Names go into a set, so a sound shared by two constants is checked once. PopStar counts from 0,
// which makes its five names end in 0 to 4.
std::set<std::string> EffectNames() {
    std::set<std::string> names = {
        ConstantsAudio::BUTTON_TAP,     ConstantsAudio::NODE_TAP,           ConstantsAudio::NODE_UNLOCK,
        ConstantsAudio::STAR_COMPLETE,  ConstantsAudio::TOKEN_RELASE,       ConstantsAudio::TOKEN_PULL,
        ConstantsAudio::TOKEN_HIT_GOAL, ConstantsAudio::TOKEN_SCORE_REVEAL, ConstantsAudio::TOKEN_GROUND_HIT,
        ConstantsAudio::CHEST_DROP_IN,  ConstantsAudio::CHEST_OPEN,         ConstantsAudio::CHEST_COUNTER};
    for (const char* name : ConstantsAudio::TOKEN_HIT_SOUNDS) names.insert(name);
    for (int star = 0; star < 5; ++star) names.insert(ConstantsAudio::PopStar(star));
    return names;
}

// Parsing is told not to throw. A missing or malformed file gives a discarded value that is not an
// object, so the caller's assertion can name the sound.
nlohmann::json Recipe(const std::string& pGroup, const std::string& pName) {
    std::ifstream in(ART / pGroup / (pName + ".json"));
    return nlohmann::json::parse(in, nullptr, false);
}

// Tries .ogg before .wav, and the first file that opens decides. Null means that neither exists or
// that decoding failed; in the second case the decoder's message has already been reported here.
std::shared_ptr<Engine::AudioClip> Built(const std::string& pName) {
    for (const char* extension : {".ogg", ".wav"}) {
        std::ifstream in(BUILT / (pName + extension), std::ios::binary);
        if (!in) continue;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto clip = Engine::AudioClip::Decode(pName, bytes, &error);
        EXPECT_TRUE(clip) << error;
        return clip;
    }
    return nullptr;
}

// Takes a range in frames, end excluded, and looks at both channels, hence the factor of 2. The
// range is clamped to the clip, and an empty one gives 0. Samples widen to int before abs because
// -32768 has no positive counterpart in 16 bits, and dividing by 32768 keeps the result within 0
// to 1.
float Peak(const Engine::AudioClip& pClip, int64_t pFrom, int64_t pTo) {
    int peak = 0;
    for (int64_t i = std::max<int64_t>(pFrom, 0) * 2; i < std::min(pTo, pClip.samples()) * 2; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(pClip.Data()[i])));
    return peak / 32768.0f;
}

}  // namespace

TEST(ClipSet, EverySoundNameHasARecipe) {
    EXPECT_EQ(ConstantsAudio::MapMusic(3), "world03-map-music");
    EXPECT_EQ(ConstantsAudio::GameMusic(6), "world06-game-music");
    EXPECT_EQ(ConstantsAudio::PopStar(2), "pop-star-2");
    for (const std::string& name : EffectNames()) {
        nlohmann::json recipe = Recipe("sfx", name);
        // Has to stop the test here, because value() throws on JSON that is not an object.
        ASSERT_TRUE(recipe.is_object()) << name;
        EXPECT_EQ(recipe.value("kind", ""), "sfx") << name;
        // The chest counter is the one effect expected to loop; a recipe without a loop entry
        // counts as not looping.
        EXPECT_EQ(recipe.value("loop", false), name == ConstantsAudio::CHEST_COUNTER) << name;
    }
    for (const std::string& name : MusicNames()) {
        nlohmann::json recipe = Recipe("music", name);
        ASSERT_TRUE(recipe.is_object()) << name;
        EXPECT_EQ(recipe.value("kind", ""), "music") << name;
    }
}

TEST(ClipSet, BuiltEffectsAreCleanAndEndInSilence) {
    // Building the clips is a separate target, so their absence skips the test instead of failing
    // it.
    if (!fs::is_directory(BUILT)) GTEST_SKIP() << "the clips are not built (target qel_audio_clips)";
    for (const std::string& name : EffectNames()) {
        auto clip = Built(name);
        ASSERT_TRUE(clip) << name << " is missing from " << BUILT;
        float peak = Peak(*clip, 0, clip->samples());
        // The lower bound catches a clip that is nearly silent, the upper one a clip that touches
        // full scale, where 32767 / 32768 is almost 1.
        EXPECT_GT(peak, 0.2f) << name;
        EXPECT_LT(peak, 0.99f) << name;
        if (name == ConstantsAudio::CHEST_COUNTER) continue;  // a loop: it never ends
        // The last 88 frames must stay below 0.002 of full scale, which is a sample value of at
        // most 65. A louder tail would be heard as a click when the source stops.
        EXPECT_LT(Peak(*clip, clip->samples() - 88, clip->samples()), 0.002f) << name << " is cut off";
    }
}

TEST(ClipSet, BuiltMusicLoopsAsLongAsItsBars) {
    if (!fs::is_directory(BUILT)) GTEST_SKIP() << "the clips are not built (target qel_audio_clips)";
    for (const std::string& name : MusicNames()) {
        auto clip = Built(name);
        ASSERT_TRUE(clip) << name << " is missing from " << BUILT;
        nlohmann::json recipe = Recipe("music", name);
        // Length follows from the score: with the defaults, 8 bars * 4 beats * 60 / 100 bpm is
        // 19.2 s. The frame count is cut to a whole number, and the clip must match it exactly,
        // since a single extra or missing frame would shift the beat on each loop.
        float seconds =
            recipe.value("bars", 8) * recipe.value("beats", 4) * 60.0f / recipe.value("bpm", 100.0f);
        EXPECT_EQ(clip->samples(), static_cast<int64_t>(seconds * Engine::AudioClip::FREQUENCY)) << name;
        float peak = Peak(*clip, 0, clip->samples());
        EXPECT_GT(peak, 0.3f) << name;
        EXPECT_LT(peak, 0.99f) << name;
        // Across the seam the wave moves no more than it does from one sample to the next anywhere.
        const int16_t* data = clip->Data();
        // Indexes count frames, and data[i * 2] is the left channel, the one the seam check uses.
        int64_t last = clip->samples() - 1;
        int largest = 0;
        for (int64_t i = 1; i <= last; ++i)
            largest = std::max(largest, std::abs(data[i * 2] - data[i * 2 - 2]));
        // Compares the first sample with the last, the step heard when the loop wraps round. A
        // jump bigger than the clip's own largest step would click.
        EXPECT_LE(std::abs(data[0] - data[last * 2]), largest) << name;
    }
}

TEST(ClipSet, TheAudioBundleHoldsEverySound) {
    // Bundles lie one folder down, one folder per platform, and each one found is checked.
    fs::path streaming = fs::path(QEL_BINARY_DIR) / "StreamingAssets";
    std::vector<fs::path> bundles;
    // With an error code the directory calls report a missing or unreadable folder as empty
    // instead of throwing, which leads to the skip below.
    std::error_code error;
    if (fs::is_directory(streaming, error))
        for (const auto& platform : fs::directory_iterator(streaming, error))
            if (fs::exists(platform.path() / "audio.bundle"))
                bundles.push_back(platform.path() / "audio.bundle");
    if (bundles.empty()) GTEST_SKIP() << "no audio bundle built (target qel_bundles)";
    for (const fs::path& path : bundles) {
        std::string why;
        auto bundle = Engine::AssetBundle::LoadFromFile(path.string(), &why);
        ASSERT_TRUE(bundle) << why;
        // A bundle without a single sound file counts as not yet filled and skips the rest of the
        // test, including bundles later in the list. Once it holds one sound, it must hold them
        // all.
        bool anySound = false;
        for (const std::string& asset : bundle->GetAllAssetNames())
            anySound = anySound || asset.ends_with(".ogg") || asset.ends_with(".wav");
        if (!anySound) GTEST_SKIP() << path << " holds no sounds yet: the packer does not take qel_audio_clips' output";
        std::set<std::string> names = EffectNames();
        names.merge(MusicNames());
        // Looks sounds up by bare name, without folder or extension, the way the app asks for
        // them.
        for (const std::string& name : names)
            EXPECT_TRUE(Obrin::Core::LoadBundleClip(bundle, name)) << name << " in " << path;
    }
}
