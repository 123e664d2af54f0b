// Snapshots blended by weight set the group volumes; sources sound at their group's gain.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Props.h"
#include "tests/audio/AudioTestSupport.h"

using namespace QelAudioTest;
using Engine::AudioMixer;

namespace {

// Checks how snapshot weights turn into group volumes in decibels, and those into gains. MuteMixer
// gives several tests a mixer whose two snapshots put Master at -80 and 0 dB; a transition then
// blends them, at once or over time. The timed test moves its mixer only by stepping the default
// AudioSystem with StepFrames. Other tests build mixers from JSON text through Props and
// FromProps, where a refusal comes back as null with an error text.
std::shared_ptr<AudioMixer> MuteMixer() {
    auto mixer = AudioMixer::Create("Music");
    mixer->AddSnapshot("Muted", {{"Master", -80.0f}});
    mixer->AddSnapshot("Unmuted", {{"Master", 0.0f}});
    return mixer;
}

}  // namespace

TEST(AudioMixer, BlendsSnapshotVolumesByWeight) {
    struct Case {
        float muted, unmuted;
        float db;
    };
    // Weights are divided by their sum: 0.3 and 0.7 give 0.3 * -80 = -24 dB, 1 and 1 give -40 dB,
    // and 0.6 on its own counts as full weight.
    for (Case c :
         {Case{1, 0, -80}, Case{0, 1, 0}, Case{0.3f, 0.7f, -24}, Case{1, 1, -40}, Case{0.6f, 0, -80}}) {
        auto mixer = MuteMixer();
        // A duration of 0 applies the blend at once, so no step of the mix is needed before the
        // checks.
        mixer->TransitionToSnapshots({mixer->FindSnapshot("Muted"), mixer->FindSnapshot("Unmuted")},
                                     {c.muted, c.unmuted}, 0);
        float total = c.muted + c.unmuted;
        EXPECT_NEAR(mixer->GroupVolumeDb("Master"), c.db, 1e-4) << c.muted << "/" << c.unmuted;
        EXPECT_NEAR(mixer->SnapshotWeight("Muted"), c.muted / total, 1e-6);
        EXPECT_NEAR(mixer->SnapshotWeight("Unmuted"), c.unmuted / total, 1e-6);
        // At or below SILENT_DB the gain must be exactly zero. The formula alone would leave
        // 0.0001 at -80 dB, which the tolerance of 1e-6 would catch.
        float expectedGain = c.db <= AudioMixer::SILENT_DB ? 0.0f : std::pow(10.0f, c.db / 20.0f);
        EXPECT_NEAR(mixer->GroupGain(*mixer->FindGroup("Master")), expectedGain, 1e-6);
    }
}

TEST(AudioMixer, IgnoresWeightsItCannotUse) {
    auto mixer = MuteMixer();
    auto other = MuteMixer();
    // Moves away from the starting snapshot first; otherwise a call that wrongly reset the mixer
    // to Muted could not be told from one that did nothing.
    mixer->TransitionToSnapshots({mixer->FindSnapshot("Unmuted")}, {1}, 0);
    // Another mixer's snapshot, a missing one and non-positive weights change nothing.
    mixer->TransitionToSnapshots({other->FindSnapshot("Muted"), nullptr, mixer->FindSnapshot("Muted")},
                                 {1, 1, 0}, 0);
    EXPECT_EQ(mixer->GroupVolumeDb("Master"), 0);
    EXPECT_EQ(mixer->SnapshotWeight("Unmuted"), 1);
}

TEST(AudioMixer, ATimedTransitionMovesWithTheMix) {
    auto mixer = MuteMixer();
    EXPECT_EQ(mixer->GroupVolumeDb("Master"), -80);  // the first snapshot is the start
    mixer->TransitionTo(mixer->FindSnapshot("Unmuted"), 0.5f);
    // Fifteen steps of 1/60 s are half of the 0.5 s transition, so the volume is halfway between
    // -80 and 0.
    StepFrames(15);
    EXPECT_NEAR(mixer->GroupVolumeDb("Master"), -40, 0.01);
    // Now 35 steps, about 0.58 s, have passed: the transition is over and must rest on its target
    // exactly.
    StepFrames(20);
    EXPECT_EQ(mixer->GroupVolumeDb("Master"), 0);
}

TEST(AudioMixer, ChildGroupsMultiplyTheirParentsGain) {
    auto asset = Engine::Props::Parse(R"({"name": "Effects",
        "groups": [{"name": "Master"}, {"name": "Loops", "parent": "Master"}],
        "snapshots": [{"name": "Quiet", "volumes": {"Master": -6, "Loops": -6}}]})");
    ASSERT_TRUE(asset);
    std::string error;
    auto mixer = AudioMixer::FromProps(*asset, &error);
    ASSERT_TRUE(mixer) << error;
    EXPECT_EQ(mixer->name(), "Effects");
    // No transition is asked for, so the first snapshot applies. Decibels add up along the
    // parents: -6 and -6 make -12, a gain of about 0.25.
    EXPECT_NEAR(mixer->GroupGain(*mixer->FindGroup("Loops")), std::pow(10.0f, -12.0f / 20.0f), 1e-6);
    EXPECT_EQ(mixer->FindGroup("Missing"), nullptr);
}

TEST(AudioMixer, RefusesMalformedAssets) {
    // In order: no groups, an empty group name, an unknown parent, a group named twice, a volume
    // for an unknown group, and a snapshot named twice.
    for (
        const char* text : {
            R"({"name": "A"})",
            R"({"name": "A", "groups": [{"name": ""}]})",
            R"({"name": "A", "groups": [{"name": "Master"}, {"name": "X", "parent": "Nope"}]})",
            R"({"name": "A", "groups": [{"name": "Master"}, {"name": "Master"}]})",
            R"({"name": "A", "groups": [{"name": "Master"}], "snapshots": [{"name": "S", "volumes": {"Bus": 0}}]})",
            R"({"name": "A", "groups": [{"name": "Master"}], "snapshots": [{"name": "S"}, {"name": "S"}]})",
        }) {
        std::string error;
        EXPECT_EQ(AudioMixer::FromProps(*Engine::Props::Parse(text), &error), nullptr) << text;
        EXPECT_NE(error.find("mixer 'A'"), std::string::npos) << error;
    }
}

TEST(AudioMixer, AGroupHandleKeepsItsMixerAlive) {
    std::shared_ptr<Engine::AudioMixerGroup> group;
    {
        // The local pointer ends with this block, so from there on the group handle alone has to
        // keep the mixer.
        auto mixer = MuteMixer();
        group = mixer->FindGroup("Master");
    }
    ASSERT_NE(group->audioMixer(), nullptr);
    EXPECT_EQ(group->audioMixer()->name(), "Music");
}
