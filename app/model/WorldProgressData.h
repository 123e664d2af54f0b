#pragma once
// The progress snapshot of one world, and optionally of one node in it, made by the map's world
// container. It travels by pointer into the destination's dialog, the game and the entry flow,
// each of which writes into the very same record.
#include <optional>
#include <string>
#include <vector>

#include "app/messages/GameMessages.h"
#include "mvc/Object.h"

namespace Obrin::QELWorld {

class WorldProgressData : public Mvc::Object {
public:
    std::vector<bool> IsComplete;  // one per node: its completion level is above 0
    std::vector<bool> IsCleared;   // one per node: its completion level is the highest
    std::vector<bool> IsChecked;   // one per node: its sweepstakes entry is in
    int CompletionLevel = 0;
    int SweepstakeId = 0;
    std::optional<QelData> GameData;
    std::optional<QelAction> NodeData;   // the node's token game
    std::optional<QelAction> SweepData;  // the node's sweepstakes
    std::vector<QelAction> AdsData;      // the node's ad actions
    bool IsTreasure = false;
    bool WorldComplete = false;
    bool WorldMaxedOut = false;
    bool EntrySubmitted = false;
    int TokensEarned = -1;  // -1: no game played yet
    int NodeIndex = -1;
    int WorldIndex = -1;

    const std::optional<QelAction>& CurrentGame() const { return NodeData; }
    // The token game's name; "" without one.
    std::string CurrentGameName() const { return NodeData ? NodeData->name : std::string(); }

    std::string TypeName() const override { return "WorldProgressData"; }
    std::string ToString() const override;
};

}  // namespace Obrin::QELWorld
