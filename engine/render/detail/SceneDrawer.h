#pragma once
// Turns the UI tree into a list of drawing commands (quads, 9-slice cells, filled parts, text
// blocks and carets, each with its clip), keeps a signature of that list so that an unchanged
// frame can be skipped, and plays the list on an SDL renderer. Decoded sprite textures and
// rendered strings are cached here.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Screen.h"

struct SDL_Renderer;

namespace Engine::Detail {

class SceneDrawer {
public:
    // pBakeCopies: keep scaled and tinted copies of steady sprite parts (for software renderers,
    // whose scaled and tinted blits are slow; a GPU renderer does not need them).
    SceneDrawer(SDL_Renderer* pRenderer, bool pBakeCopies);
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // Builds the commands of the frame. With culling (the default), objects whose drawing lies
    // wholly outside the target or their clip build no commands, and subtrees that lie wholly
    // outside are not walked.
    void SetCulling(bool pCull);
    void Build(const std::vector<GameObject*>& pRoots, const CanvasMapping& pMapping);
    // Builds again, in place, only the commands of pObjects' own graphics, each placed as in the
    // last build: for a frame where nothing but those objects' drawing changed since then (their
    // colours, sprites, particles; no rectangle, tree, canvas group or texture change). False,
    // with the commands left to a Build, when one of them was not walked by the last build.
    bool Rebuild(const GameObject* const* pObjects, size_t pCount);
    // Equal for two frames that would draw the same pixels.
    uint64_t Signature() const;
    size_t CommandCount() const;
    // Clears the target and draws the built commands.
    void Execute();
    // Draws only the area where the built commands differ from the last drawn ones, over that
    // frame's pixels still on the target; false (nothing drawn) when the difference is not one
    // area of at most pMaxPixels.
    bool ExecuteChanges(int64_t pMaxPixels);
    // Frees sprite textures the last built frame did not use.
    void ReleaseUnusedTextures();
    size_t CachedTextCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Engine::Detail
