#pragma once
// Which worlds are complete, for the run of the app: every destination of a world (its chest
// excluded) cleared, and every one of their sweepstakes entries in. The map view creates the
// flags anew each time it initialises and sets them after every load of game data; the game and
// the entry flow ask them for their completion events.
#include <memory>
#include <vector>

#include "app/model/WorldProgressData.h"

namespace Obrin::QELWorld {

class WorldContainer;

class WorldCompletion {
public:
    static constexpr int DEFAULT_WORLD_COUNT = 6;

    // Both flag lists anew, all false, one entry per world.
    static void Initialize(int pWorldCount);
    // No lists at all, as at the start of a run.
    static void Reset();

    // False beyond the lists (and before there are any).
    static bool WorldComplete(int pIndex);
    static bool WorldSweepsComplete(int pIndex);
    // Every entry but pIndexToExclude is true (false before there are any lists).
    static bool WorldsCompleteExclude(int pIndexToExclude);
    static bool WorldSweepsCompleteExclude(int pIndexToExclude);
    // Ignored beyond the lists; a setter that finds none creates DEFAULT_WORLD_COUNT entries first.
    static void SetWorldComplete(int pIndex, bool pComplete);
    static void SetWorldSweepsComplete(int pIndex, bool pComplete);

    // Sets the flags of world pWorld when pData shows every node but the last (the chest)
    // cleared, or entered. Flags are only ever set here.
    static void CheckWorldComplete(const WorldProgressData& pData, int pWorld);
    // CheckWorldComplete for each world i with its snapshot.
    static void CheckWorldsComplete(const std::vector<WorldContainer*>& pWorlds);
};

}  // namespace Obrin::QELWorld
