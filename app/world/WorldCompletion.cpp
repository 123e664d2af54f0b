/*
 * Keeps two lists of flags, one for cleared worlds and one for submitted entries, in a single
 * static object shared by all callers. CheckWorldsComplete takes a progress snapshot from each
 * world and passes it to CheckWorldComplete, which raises the flags through the setters. The
 * queries read the same lists by index. A raised flag stays up until a setter lowers it or
 * Initialize or Reset replaces the lists.
 */
#include "app/world/WorldCompletion.h"

#include <optional>

#include "app/world/WorldContainer.h"

namespace Obrin::QELWorld {
namespace {

// An absent list differs from an empty one: AllBut answers false without a list but true for a
// list with no entries.
struct CompletionFlags {
    std::optional<std::vector<bool>> worlds;
    std::optional<std::vector<bool>> sweeps;
};

CompletionFlags& Flags() {
    static CompletionFlags flags;
    return flags;
}

bool FlagAt(const std::optional<std::vector<bool>>& pFlags, int pIndex) {
    return pFlags && pIndex >= 0 && pIndex < static_cast<int>(pFlags->size()) && (*pFlags)[pIndex];
}

// For {true, false, true}, excluding 1 gives true and excluding 0 gives false. An index outside
// the list excludes nothing, so then every flag has to be true.
bool AllBut(const std::optional<std::vector<bool>>& pFlags, int pExcluded) {
    if (!pFlags) return false;
    for (int i = 0; i < static_cast<int>(pFlags->size()); ++i)
        if (i != pExcluded && !(*pFlags)[i]) return false;
    return true;
}

// The list is created on demand but never grown: an index past its end is dropped.
void SetFlag(std::optional<std::vector<bool>>& pFlags, int pIndex, bool pValue) {
    if (!pFlags) pFlags.emplace(WorldCompletion::DEFAULT_WORLD_COUNT, false);
    if (pIndex >= 0 && pIndex < static_cast<int>(pFlags->size())) (*pFlags)[pIndex] = pValue;
}

// Every node but the last (the chest) is true; a world needs one destination at least.
bool AllDestinations(const std::vector<bool>& pNodes) {
    // The size check comes first because a lone chest would otherwise pass with nothing to test.
    // {true, true, false} passes, since the last entry is skipped.
    if (pNodes.size() < 2) return false;
    for (size_t i = 0; i + 1 < pNodes.size(); ++i)
        if (!pNodes[i]) return false;
    return true;
}

}  // namespace

void WorldCompletion::Initialize(int pWorldCount) {
    // A negative count is treated as 0, which leaves lists that exist but are empty.
    int count = pWorldCount > 0 ? pWorldCount : 0;
    Flags().worlds.emplace(count, false);
    Flags().sweeps.emplace(count, false);
}

void WorldCompletion::Reset() { Flags() = CompletionFlags(); }

bool WorldCompletion::WorldComplete(int pIndex) { return FlagAt(Flags().worlds, pIndex); }
bool WorldCompletion::WorldSweepsComplete(int pIndex) { return FlagAt(Flags().sweeps, pIndex); }
bool WorldCompletion::WorldsCompleteExclude(int pIndexToExclude) { return AllBut(Flags().worlds, pIndexToExclude); }
bool WorldCompletion::WorldSweepsCompleteExclude(int pIndexToExclude) { return AllBut(Flags().sweeps, pIndexToExclude); }
void WorldCompletion::SetWorldComplete(int pIndex, bool pComplete) { SetFlag(Flags().worlds, pIndex, pComplete); }
void WorldCompletion::SetWorldSweepsComplete(int pIndex, bool pComplete) { SetFlag(Flags().sweeps, pIndex, pComplete); }

void WorldCompletion::CheckWorldComplete(const WorldProgressData& pData, int pWorld) {
    // The two conditions are independent, so a world can be cleared with entries missing, or the
    // reverse.
    if (AllDestinations(pData.IsCleared)) SetWorldComplete(pWorld, true);
    if (AllDestinations(pData.IsChecked)) SetWorldSweepsComplete(pWorld, true);
}

void WorldCompletion::CheckWorldsComplete(const std::vector<WorldContainer*>& pWorlds) {
    // The flag index is the position in pWorlds, not the container's own WorldIndex, so the vector
    // must be in world order. Empty slots keep their place.
    for (int i = 0; i < static_cast<int>(pWorlds.size()); ++i)
        if (pWorlds[i]) CheckWorldComplete(*pWorlds[i]->GetProgressData(nullptr), i);
}

}  // namespace Obrin::QELWorld
