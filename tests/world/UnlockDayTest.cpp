// The newest node's unlock animation plays once a day per world and member: the walk keeps the
// highest code it has animated under a key of today's date (UTC minus 5 hours) and clears the
// keys of the week before.
#include "engine/anim/Animator.h"
#include "tests/world/WorldFixture.h"

namespace Obrin::QELWorld::WorldTest {
namespace {

class UnlockDayTest : public WorldFixture {
protected:
    // A map opening: a new world 0 with its nodes, the game data handed out and the walk run to
    // the end of the newest node's unlock.
    WorldContainer* Open(const std::vector<NodeState>& pNodes) {
        Engine::World::Instance().Reset();
        WorldContainer* world = MakeWorld(0);
        Feed(world, pNodes);
        world->StartUnlocking();
        return world;
    }
    // Runs to the newest node's unlock and reports whether it animated (an animation leaves the
    // door revealed; an idle node's door is idle).
    static bool Animates(WorldContainer* pWorld, int pNode) {
        DestinationNode* node = pWorld->GetNode(pNode);
        Step(0.5f);
        bool unlocking = node->IsUnlocking();
        EXPECT_TRUE(PadlockShown(node) == unlocking) << "the padlock stays up while it opens";
        Step(0.8f);
        EXPECT_FALSE(node->IsUnlocking());
        EXPECT_FALSE(PadlockShown(node));
        EXPECT_FALSE(node->Locked());
        EXPECT_EQ(DoorState(node), unlocking ? "Reveal" : "Idle");
        if (unlocking) {
            EXPECT_EQ(node->gameObject()->Find("Check")->rect().localScale, Engine::Vec3(1, 1, 1));
        }
        return unlocking;
    }
    int StoredCode(int pDay) const {
        return Engine::PlayerPrefs::GetInt(WorldContainer::UnlockKey(0, WorldContainer::Today() + pDay, _member), -1);
    }
};

const std::vector<NodeState> FIRST = {FRESH, FRESH, FRESH, FRESH, FRESH, FRESH};
const std::vector<NodeState> ONE_DONE = {DONE, FRESH, FRESH, FRESH, FRESH, FRESH};

TEST_F(UnlockDayTest, OncePerDayAndAgainForAHigherCodeOrANewDay) {
    EXPECT_TRUE(Animates(Open(FIRST), 0)) << "first opening of the day";
    EXPECT_EQ(StoredCode(0), 0);
    EXPECT_FALSE(Animates(Open(FIRST), 0)) << "same day, same node: idle";

    // The player clears the first destination: the next one is a higher code and animates.
    WorldContainer* world = Open(ONE_DONE);
    EXPECT_TRUE(Animates(world, 1));
    EXPECT_EQ(DoorState(world->GetNode(0)), "Unlocked") << "a node before the newest opens at once";
    EXPECT_EQ(StoredCode(0), 1);
    EXPECT_FALSE(Animates(Open(ONE_DONE), 1));

    // A day later today's key is new.
    SetDay(1);
    EXPECT_TRUE(Animates(Open(ONE_DONE), 1));
    // Another member on the same device has keys of their own.
    _member = "another-member";
    EXPECT_TRUE(Animates(Open(ONE_DONE), 1));
}

TEST_F(UnlockDayTest, TheMapDayTurnsAtMidnightInUtcMinusFive) {
    Animates(Open(FIRST), 0);
    // 23:59 in UTC-5 is still today; a minute and a second later it is tomorrow.
    Engine::WallClock::SetUtcStart(NOON + 12 * 3600 - 60 - Engine::Time::realtimeSinceStartup());
    EXPECT_FALSE(Animates(Open(FIRST), 0));
    Step(60);
    EXPECT_TRUE(Animates(Open(FIRST), 0));
    EXPECT_EQ(WorldContainer::UnlockKey(0, WorldContainer::Today(), "h"), "lastUnlockedNodeKey012/25/2026h");
}

TEST_F(UnlockDayTest, TheWalkDeletesTheWeeksKeysAndKeepsOlderOnesAndOthers) {
    const int64_t today = WorldContainer::Today();
    for (int daysAgo = 1; daysAgo <= 9; ++daysAgo)
        Engine::PlayerPrefs::SetInt(WorldContainer::UnlockKey(0, today - daysAgo, _member), 4);
    const std::string otherWorld = WorldContainer::UnlockKey(1, today - 1, _member);
    const std::string otherMember = WorldContainer::UnlockKey(0, today - 1, "someone-else");
    Engine::PlayerPrefs::SetInt(otherWorld, 4);
    Engine::PlayerPrefs::SetInt(otherMember, 4);

    Open(FIRST);
    for (int daysAgo = 1; daysAgo <= 9; ++daysAgo)
        EXPECT_EQ(Engine::PlayerPrefs::HasKey(WorldContainer::UnlockKey(0, today - daysAgo, _member)), daysAgo > 7)
            << daysAgo << " days ago";
    EXPECT_TRUE(Engine::PlayerPrefs::HasKey(otherWorld));
    EXPECT_TRUE(Engine::PlayerPrefs::HasKey(otherMember));
    EXPECT_EQ(StoredCode(0), 0);
}

// Game data that arrives again while the first walk's unlock is still to come: the later walk
// takes its place, the node animates once and ends revealed, never stuck unlocking.
TEST_F(UnlockDayTest, AWalkBeforeTheLastOnesUnlockReplacesIt) {
    WorldContainer* world = Open(FIRST);
    int unlocks = 0;
    world->NodeUnlocked().AddListener([&](DestinationNode*) { ++unlocks; });
    Step(0.2f);
    Feed(world, FIRST);
    world->StartUnlocking();
    EXPECT_TRUE(Animates(world, 0));
    EXPECT_EQ(unlocks, 1);

    // A walk while the padlock opens (the next day) lets the animation finish instead of cutting it
    // off to idle.
    SetDay(1);
    world = Open(FIRST);
    Step(0.5f);
    ASSERT_TRUE(world->GetNode(0)->IsUnlocking());
    Feed(world, FIRST);
    world->StartUnlocking();
    Step(1.0f);
    EXPECT_FALSE(world->GetNode(0)->IsUnlocking());
    EXPECT_FALSE(world->GetNode(0)->Locked());
    EXPECT_EQ(DoorState(world->GetNode(0)), "Reveal");
}

}  // namespace
}  // namespace Obrin::QELWorld::WorldTest
