/*
 * Keeps release callbacks in a map by rising id and runs them in the order they were added.
 */
#include "engine/core/UnusedAssets.h"

#include <map>

namespace Engine {
namespace {
std::map<int, std::function<void()>>& Releasers() {
    static std::map<int, std::function<void()>> releasers;
    return releasers;
}
int nextId = 1;
}  // namespace

int UnusedAssets::AddReleaser(std::function<void()> pRelease) {
    int id = nextId++;
    Releasers()[id] = std::move(pRelease);
    return id;
}

void UnusedAssets::RemoveReleaser(int pId) { Releasers().erase(pId); }

void UnusedAssets::ReleaseAll() {
    // The loop runs over a copy, so a callback may add or remove releasers.
    auto releasers = Releasers();
    for (auto& [id, release] : releasers) release();
}

}  // namespace Engine
