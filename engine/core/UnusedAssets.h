#pragma once
// Caches that hold decoded assets register a release function here; a release pass frees every
// asset nothing refers to any more.
#include <functional>

namespace Engine {

class UnusedAssets {
public:
    static int AddReleaser(std::function<void()> pRelease);
    static void RemoveReleaser(int pId);
    // Runs every releaser now.
    static void ReleaseAll();
};

}  // namespace Engine
