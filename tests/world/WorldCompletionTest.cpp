// The run's completion flags: set from the worlds' snapshots, asked by index or for all but one.
#include "app/world/WorldCompletion.h"
#include "tests/world/WorldFixture.h"

namespace Obrin::QELWorld::WorldTest {
namespace {

class CompletionTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        WorldCompletion::Reset();
    }
    void TearDown() override {
        WorldCompletion::Reset();
        WorldFixture::TearDown();
    }
};

TEST_F(CompletionTest, FlagsComeFromEveryDestinationButTheChest) {
    WorldCompletion::Initialize(3);
    std::vector<WorldContainer*> worlds = {MakeWorld(0), MakeWorld(1), MakeWorld(2)};
    Feed(worlds[0], {DONE, DONE, DONE, DONE, DONE, CHEST_SHUT});            // both, the chest aside
    Feed(worlds[1], {DONE, DONE, CLEARED, DONE, DONE, CHEST_OPEN});         // cleared, one entry missing
    Feed(worlds[2], {DONE, DONE, DONE, DONE, FRESH, CHEST_OPEN});           // neither
    WorldCompletion::CheckWorldsComplete(worlds);
    EXPECT_TRUE(WorldCompletion::WorldComplete(0));
    EXPECT_TRUE(WorldCompletion::WorldSweepsComplete(0));
    EXPECT_TRUE(WorldCompletion::WorldComplete(1));
    EXPECT_FALSE(WorldCompletion::WorldSweepsComplete(1));
    EXPECT_FALSE(WorldCompletion::WorldComplete(2));
    EXPECT_FALSE(WorldCompletion::WorldSweepsComplete(2));

    EXPECT_TRUE(WorldCompletion::WorldsCompleteExclude(2));
    EXPECT_FALSE(WorldCompletion::WorldsCompleteExclude(0));
    EXPECT_FALSE(WorldCompletion::WorldSweepsCompleteExclude(2));

    // Flags are only set here: a world that falls back stays complete until the next map opens.
    Feed(worlds[0], {FRESH, FRESH, FRESH, FRESH, FRESH, FRESH});
    WorldCompletion::CheckWorldsComplete(worlds);
    EXPECT_TRUE(WorldCompletion::WorldComplete(0));
    WorldCompletion::Initialize(3);
    EXPECT_FALSE(WorldCompletion::WorldComplete(0));
}

TEST_F(CompletionTest, IndexesOutsideTheFlagsReadFalseAndSetNothing) {
    EXPECT_FALSE(WorldCompletion::WorldComplete(0));
    EXPECT_FALSE(WorldCompletion::WorldsCompleteExclude(0)) << "no flags yet: nothing is complete";
    WorldCompletion::SetWorldSweepsComplete(9, true);  // creates six flags, sets none
    for (int i = -1; i <= 9; ++i) EXPECT_FALSE(WorldCompletion::WorldSweepsComplete(i)) << i;
    for (int i = 0; i < 5; ++i) WorldCompletion::SetWorldSweepsComplete(i, true);
    EXPECT_FALSE(WorldCompletion::WorldSweepsCompleteExclude(4));
    EXPECT_TRUE(WorldCompletion::WorldSweepsCompleteExclude(5)) << "six flags, the sixth excluded";
    WorldCompletion::SetWorldComplete(-1, true);
    EXPECT_FALSE(WorldCompletion::WorldComplete(-1));
    EXPECT_FALSE(WorldCompletion::WorldComplete(5));
}

}  // namespace
}  // namespace Obrin::QELWorld::WorldTest
