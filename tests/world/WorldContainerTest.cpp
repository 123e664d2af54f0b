// The progress model of one world: where the game data's actions go, the unlock walk, the
// newest node and the progress snapshot.
#include <set>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "tests/world/WorldFixture.h"

namespace Obrin::QELWorld::WorldTest {
namespace {

using ContainerTest = WorldFixture;

// Log lines while the object lives.
class LogCapture {
public:
    // The observer takes lines of every level, so a test that counts the lines also catches
    // messages it did not expect. It holds a pointer to this object, which is why the destructor
    // has to remove it.
    LogCapture() {
        _id = Engine::Log::AddObserver([this](Engine::LogLevel, const std::string& pLine) { lines.push_back(pLine); });
    }
    ~LogCapture() { Engine::Log::RemoveObserver(_id); }
    // Matches any part of a line, so tests need not know what the logger puts around the message.
    bool Has(const std::string& pText) const {
        for (const auto& line : lines)
            if (line.find(pText) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    int _id = 0;
};

TEST_F(ContainerTest, BuildsOneNodePerPositionTheLastAChestDrawnBelowTheEarlierOnes) {
    WorldContainer* world = MakeWorld(1);
    ASSERT_EQ(world->GetNodeCount(), 6);
    Engine::GameObject* root = world->gameObject();
    for (int i = 0; i < 6; ++i) {
        DestinationNode* node = world->GetNode(i);
        EXPECT_EQ(node->gameObject()->parent(), root->Find("P" + std::to_string(i)));
        EXPECT_EQ(node->World(), world);
        EXPECT_EQ(node->IsTreasureChest(), i == 5);
        EXPECT_TRUE(node->Locked());
        EXPECT_FALSE(node->IsUnlocking());
        // Later children draw on top: the first position ends up last.
        EXPECT_EQ(root->Find("P" + std::to_string(i))->SiblingIndex(), 5 - i);
    }
    // A chest node shows its Chest object in place of the door, and within it the artwork whose
    // number is the world's index: C1 for MakeWorld(1).
    DestinationNode* chest = world->GetNode(5);
    EXPECT_FALSE(chest->gameObject()->Find("Door")->activeSelf());
    EXPECT_TRUE(chest->gameObject()->Find("Chest")->activeSelf());
    EXPECT_FALSE(chest->gameObject()->Find("Chest/C0")->activeSelf());
    EXPECT_TRUE(chest->gameObject()->Find("Chest/C1")->activeSelf()) << "the chest artwork of world 1";
    // Indexes just outside 0 to 5 give null on either side.
    EXPECT_EQ(world->GetNode(-1), nullptr);
    EXPECT_EQ(world->GetNode(6), nullptr);

    // A tap on any node reaches the world's listeners with that node.
    std::vector<DestinationNode*> taps;
    world->WorldNodeSelected().AddListener([&](DestinationNode* pNode) { taps.push_back(pNode); });
    // Invoking the button's own click event exercises the whole path from the button through the
    // node to the world's listeners.
    world->GetNode(2)->gameObject()->Find("Button")->GetComponent<Engine::Button>()->onClick().Invoke();
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], world->GetNode(2));

    // Building again replaces the nodes.
    DestinationNode* first = world->GetNode(0);
    world->BuildNodes();
    Step(FRAME);
    // The count must stay at 6 and not grow to 12, and the pointer check shows that the nodes are
    // new ones.
    EXPECT_EQ(world->GetNodeCount(), 6);
    EXPECT_NE(world->GetNode(0), first);
}

TEST_F(ContainerTest, HandsOutTheWorldsActionsByTypeAndClass) {
    WorldContainer* world = MakeWorld(0);
    // The entry for another world stands first in the list on purpose. World 0 must find its entry
    // by order 1, its index plus one; taking the first entry would give node 0 the game with id 1
    // and not 12.
    QelContent other;
    other.type = "world";
    other.order = 2;
    other.actions.emplace(std::vector<QelAction>{MakeAction("game", "sbg", 1, 3, 2, 1)});
    QelContent content;
    content.type = "world";
    content.order = 1;
    // The third argument of MakeAction is the destination and the fifth the world, both counted
    // from 1, and the sixth is the id. Destination 1 is therefore node 0. A second game for the
    // same destination replaces the first, while ads are appended.
    content.actions.emplace(std::vector<QelAction>{
        MakeAction("game", "sbg", 1, 1, 1, 11),            // node 0's game, replaced below
        MakeAction("game", "sbg", 1, 3, 1, 12),            // node 0's game
        MakeAction("game", "sweepstake", 1, 2, 1, 13),     // node 0's sweepstakes
        MakeAction("ad", "video", 1, 0, 1, 14),            // node 0's ads, in order
        MakeAction("ad", "banner", 1, 0, 1, 15),
        MakeAction("game", "sbg", 2, 3, 1, 16, 2),         // game 2: ignored
        MakeAction("game", "other", 3, 3, 1, 17),          // unknown class: ignored
        MakeAction("bonus", "sbg", 3, 3, 1, 18),           // unknown type: ignored
        MakeAction("game", "sbg", 0, 3, 1, 19),            // no such destination
        MakeAction("game", "sweepstake", 7, 2, 1, 20),     // beyond the world
        MakeAction("chest", "sweepstake", 4, 0, 2, 21),    // the chest's, whatever the destination
        MakeAction("chest", "sbg", 0, 0, 2, 22),
    });
    // The capture starts after the world is built, so only the hand-out can add lines to it.
    LogCapture log;
    world->InitializeWithWorldData({other, content});

    DestinationNode* node = world->GetNode(0);
    ASSERT_TRUE(node->GetLevel());
    EXPECT_EQ(node->GetLevel()->id, 12);
    EXPECT_EQ(node->GetSweepData()->id, 13);
    ASSERT_EQ(node->GetSweepAdData().size(), 2u);
    EXPECT_EQ(node->GetSweepAdData()[0].id, 14);
    EXPECT_EQ(node->GetSweepAdData()[1].id, 15);
    // IsComplete returns a level, not a yes or no: MAX_LEVEL here and 0 for the nodes below.
    EXPECT_EQ(node->IsComplete(), DestinationNode::MAX_LEVEL);
    EXPECT_TRUE(CheckShown(node));
    // Actions 16 to 18 name destinations 2 and 3, so nodes 1 and 2 would show it if one of them
    // were accepted. The loop stops before the chest, which is checked separately.
    for (int i = 1; i < 5; ++i) {
        EXPECT_FALSE(world->GetNode(i)->GetLevel()) << i;
        EXPECT_FALSE(world->GetNode(i)->GetSweepData()) << i;
        EXPECT_EQ(world->GetNode(i)->IsComplete(), 0) << "a game numbered 2 never clears its node";
    }
    DestinationNode* chest = world->GetNode(5);
    // For chest actions the class decides the slot, sweepstake or sbg. The destinations 4 and 0
    // play no part, and the 0 is not logged as it would be for a game.
    EXPECT_EQ(chest->GetChestSweep()->id, 21);
    EXPECT_EQ(chest->GetChestToken()->id, 22);
    EXPECT_FALSE(chest->GetSweepData());
    // The container is world 0, but the chest actions name world 2, which counted from zero is
    // artwork C1.
    EXPECT_TRUE(chest->gameObject()->Find("Chest/C1")->activeSelf()) << "the chest action's world picks the artwork";

    // The chest request carries its actions and the world it stands in.
    auto token = chest->GetChestData();
    EXPECT_EQ(token->GetPopupName(), PopupName::PopupChestUnlock);
    EXPECT_EQ(token->SweepAction->id, 21);
    EXPECT_EQ(token->TokenAction->id, 22);
    // The request's World is the container's index, 0, and not the world 2 named by the actions.
    EXPECT_EQ(token->World, 0);

    EXPECT_TRUE(log.Has("action 19 names destination 0 of 6; ignored")) << "logged with its id";
    EXPECT_TRUE(log.Has("action 20 names destination 7 of 6; ignored"));
    // Exactly two lines: the unknown type, the unknown class and game 2 are dropped without a
    // message, and only destinations out of range are logged.
    EXPECT_EQ(log.lines.size(), 2u);

    // Handing the data out again forgets what the last load gave (the ads do not pile up).
    world->InitializeWithWorldData({content});
    // Appending to the first load's list would give four ads.
    EXPECT_EQ(world->GetNode(0)->GetSweepAdData().size(), 2u);
}

TEST_F(ContainerTest, AWorldWithoutItsEntryLogsItAndStopsAtItsFirstNode) {
    WorldContainer* world = MakeWorld(2);
    Feed(world, {DONE, DONE, DONE, DONE, DONE, CHEST_SHUT});  // feeds world 2 ...
    LogCapture log;
    world->InitializeWithWorldData({Content(0, {DONE, DONE, DONE, DONE, DONE, CHEST_OPEN})});  // ... then not
    // The message counts worlds from 1, so index 2 is reported as id 3.
    EXPECT_TRUE(log.Has("There is no world id 3"));
    EXPECT_FALSE(world->GetNode(0)->GetLevel()) << "the earlier load's actions are gone";
    // With no actions left, node 0 is the first uncleared destination. The walk still succeeds and
    // opens that node alone.
    EXPECT_TRUE(world->StartUnlocking());
    Step(0.5f);
    EXPECT_EQ(Locks(world), "ULLLLL");
}

// The walk's outcome over the world's progress, after its delayed unlock has run.
TEST_F(ContainerTest, TheWalkUnlocksUpToTheFirstUnclearedDestination) {
    struct Case {
        const char* name;
        std::vector<NodeState> nodes;
        // What StartUnlocking returns. It is false in one row only: all five destinations are
        // cleared but one lacks its entry, so no destination is left to open and the chest stays
        // locked.
        bool result;
        // One letter per node in order, the chest last. With two nodes done it reads UUULLL: the
        // two done ones and node 2, the first uncleared one.
        const char* locks;
        int newest;  // -1: none
        // Compared with both WorldComplete and WorldMaxedOut. Clearing every destination is not
        // enough, as the chest has to be entered too.
        bool worldComplete;
        // The chest's object is switched off once it has been entered, although its node counts as
        // unlocked.
        bool chestShown;
    } cases[] = {
        {"fresh", {FRESH, FRESH, FRESH, FRESH, FRESH, FRESH}, true, "ULLLLL", 0, false, true},
        {"two done", {DONE, DONE, FRESH, FRESH, FRESH, CHEST_SHUT}, true, "UUULLL", 2, false, true},
        {"cleared without entry goes on", {CLEARED, FRESH, FRESH, FRESH, FRESH, CHEST_SHUT}, true, "UULLLL", 1, false,
         true},
        {"all cleared, one entry missing", {DONE, DONE, CLEARED, DONE, DONE, CHEST_SHUT}, false, "UUUUUL", -1, false,
         true},
        {"all done, chest open to enter", {DONE, DONE, DONE, DONE, DONE, CHEST_SHUT}, true, "UUUUUU", -1, false, true},
        {"all done, chest entered", {DONE, DONE, DONE, DONE, DONE, CHEST_OPEN}, true, "UUUUUU", -1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the same day and a reset fixture, so its outcome does not depend on
        // the rows before it.
        Reset();
        SetDay(0);
        WorldContainer* world = MakeWorld(0);
        Feed(world, c.nodes);
        std::vector<DestinationNode*> unlocked;
        // The listener has to be in place before the walk starts, or an announcement made at once
        // would be missed.
        world->NodeUnlocked().AddListener([&](DestinationNode* pNode) { unlocked.push_back(pNode); });
        EXPECT_EQ(world->StartUnlocking(), c.result);
        EXPECT_TRUE(unlocked.empty()) << "the newest node waits " << WorldContainer::UNLOCK_DELAY << " s";
        // Steps of 0.4 and then 0.1 seconds bracket the delay: nothing may be announced after the
        // first, and the announcement must have come by 0.5 seconds.
        Step(0.4f);
        EXPECT_TRUE(unlocked.empty());
        Step(0.1f);
        // There is one announcement in every row, even where several nodes open or no newest node
        // exists. Nodes opened on the way are not announced one by one.
        ASSERT_EQ(unlocked.size(), 1u);
        // Gives the padlock's opening time to finish before locks and padlocks are read.
        Step(0.8f);
        EXPECT_EQ(Locks(world), c.locks);
        EXPECT_EQ(world->GetNewestNode(), c.newest < 0 ? nullptr : world->GetNode(c.newest));
        auto data = world->GetProgressData(nullptr);
        EXPECT_EQ(data->WorldComplete, c.worldComplete);
        EXPECT_EQ(data->WorldMaxedOut, c.worldComplete);
        EXPECT_EQ(world->GetNode(5)->gameObject()->activeSelf(), c.chestShown);
        // The chest is left out because this check is about the padlocks of ordinary destinations.
        for (int i = 0; i < world->GetNodeCount(); ++i)
            if (!world->GetNode(i)->Locked() && !world->GetNode(i)->IsTreasureChest()) {
                EXPECT_FALSE(PadlockShown(world->GetNode(i))) << "node " << i;
            }
    }
}

TEST_F(ContainerTest, TheSnapshotDescribesTheWorldAndTheChosenNode) {
    WorldContainer* world = MakeWorld(3);
    QelContent content = Content(3, {DONE, CLEARED, FRESH, FRESH, FRESH, CHEST_SHUT});
    // This ad names destination 2 of world 4, which is node 1 of the container with index 3. It is
    // found again in that node's snapshot below.
    content.actions->push_back(MakeAction("ad", "video", 2, 0, 4, 77));
    world->InitializeWithWorldData({content});

    auto whole = world->GetProgressData(nullptr);
    // A cleared node counts as complete and cleared even without its entry, and only a done one is
    // checked as well. Node 1 is therefore true, true and false in the three lists.
    EXPECT_EQ(whole->IsComplete, (std::vector<bool>{true, true, false, false, false, false}));
    EXPECT_EQ(whole->IsCleared, (std::vector<bool>{true, true, false, false, false, false}));
    EXPECT_EQ(whole->IsChecked, (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(whole->WorldIndex, 3);
    // Without a chosen node the snapshot covers the world only: the node index is -1, the level 0,
    // and there is no current game.
    EXPECT_EQ(whole->NodeIndex, -1);
    EXPECT_EQ(whole->TokensEarned, -1);
    EXPECT_EQ(whole->CompletionLevel, 0);
    EXPECT_FALSE(whole->CurrentGame());
    EXPECT_EQ(whole->CurrentGameName(), "");
    EXPECT_FALSE(whole->WorldComplete);

    auto second = world->GetProgressData(world->GetNode(1));
    EXPECT_EQ(second->NodeIndex, 1);
    EXPECT_EQ(second->CompletionLevel, 3);
    // Node 1 is cleared at level 3, but its sweepstake still has status 0, so the entry does not
    // count as submitted.
    EXPECT_FALSE(second->EntrySubmitted);
    EXPECT_FALSE(second->IsTreasure);
    // Stops the test before the record is used, as the checks that follow depend on it.
    ASSERT_TRUE(second->NodeData);
    EXPECT_EQ(second->CurrentGameName(), "game-sbg-2");
    ASSERT_TRUE(second->SweepData);
    EXPECT_EQ(second->SweepData->status, 0);
    ASSERT_EQ(second->AdsData.size(), 1u);
    EXPECT_EQ(second->AdsData[0].id, 77);

    auto chest = world->GetProgressData(world->GetNode(5));
    EXPECT_EQ(chest->NodeIndex, 5);
    EXPECT_TRUE(chest->IsTreasure);
    EXPECT_EQ(chest->CompletionLevel, 0) << "a chest has no token game of its own";
    EXPECT_EQ(chest->CurrentGameName(), "");
    // This compares pointers, not contents. The first record is still held here, so a new one
    // cannot have the same address by chance.
    EXPECT_NE(whole, world->GetProgressData(nullptr)) << "each snapshot is a record of its own";
}

}  // namespace
}  // namespace Obrin::QELWorld::WorldTest
