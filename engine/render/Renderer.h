#pragma once
// Draws the UI tree onto a target: the SDL window on the desktop, an offscreen surface headless.
// Render() builds the frame's drawing from the world and skips the drawing (and, for the window,
// the present) when it is the same as the last frame's. When the scene's change counter has not
// moved since the last build and no rectangle was written directly (they are compared with a copy
// taken at the build), not even the building is done. When the only marks since then are area
// changes (AreaChanges) and rectangles, on the same roots, a target that keeps its pixels
// (offscreen) is drawn again only over the area where the commands differ from the last frame's,
// unless that area is over a quarter of the target; a window, whose back buffer is not kept
// after presenting, is always drawn whole. When those marks name their objects and no rectangle
// moved, only those objects' commands are built again.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

struct SDL_Renderer;

namespace Engine {

namespace Detail {
class SceneDrawer;
}

class Renderer {
public:
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Target size in pixels.
    int Width() const { return _width; }
    int Height() const { return _height; }

    // Draws the world's roots when anything visible changed since the last drawn frame (or
    // after Invalidate). Returns true when it drew.
    bool Render();
    bool RenderRoots(const std::vector<GameObject*>& pRoots);
    // The next Render draws even if nothing changed.
    void Invalidate() { _invalid = true; }
    int64_t FramesDrawn() const { return _framesDrawn; }
    int64_t FramesRendered() const { return _framesRendered; }  // Render calls, drawn or skipped
    bool LastFrameDrawn() const { return _lastDrawn; }
    // Drawn over the last frame's pixels, only where its commands differ from that frame's.
    bool LastFramePartial() const { return _lastPartial; }
    int64_t FramesDrawnInPart() const { return _framesDrawnInPart; }
    size_t LastCommandCount() const;
    // On by default: what lies wholly outside the target (or its clip) builds no commands. Off
    // draws everything, for comparing pictures and costs.
    void SetCulling(bool pCull);

    // Writes the last drawn frame as a PNG file.
    bool SaveScreenshot(const std::string& pPath, std::string* pError);
    // One pixel of the last drawn frame as 0xAARRGGBB; nullopt outside the target.
    std::optional<uint32_t> ReadPixel(int pX, int pY);

    // Frees the sprite textures the last frame did not use (also run by the unused-assets pass).
    void ReleaseUnusedTextures();

protected:
    Renderer();
    // Takes the SDL renderer (owned by the subclass) and the target size.
    void Attach(SDL_Renderer* pRenderer, int pWidth, int pHeight);
    void Detach();
    void SetSize(int pWidth, int pHeight);
    SDL_Renderer* sdlRenderer() const { return _renderer; }
    // Shows the drawn frame (the window); nothing for targets that keep their pixels.
    virtual void Present() {}
    // Whether the target still holds the last frame after presenting (offscreen surfaces do).
    virtual bool KeepsFrame() const { return true; }

private:
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<Detail::SceneDrawer> _drawer;
    int _width = 0, _height = 0;
    bool _invalid = true;
    bool _hasFrame = false;
    bool _lastDrawn = false;
    bool _lastPartial = false;
    uint64_t _lastSignature = 0;
    bool Unchanged(const std::vector<GameObject*>& pRoots) const;
    bool RectsUnchanged(const std::vector<GameObject*>& pRoots) const;
    // Builds again only the objects marked since the last build (AreaChanges); false when
    // they are not all known, or not all placed by that build.
    bool RebuildMarked();
    void KeepRects(const std::vector<GameObject*>& pRoots);

    uint64_t _builtChanges = 0;  // the scene's change counter at the last build
    uint64_t _builtAreaChanges = 0;  // and the area changes' (AreaChanges)
    std::vector<GameObject*> _builtRoots;
    std::array<const GameObject*, 64> _marked{};  // as many as AreaChanges keeps
    // The active objects' rectangles at the last build, in tree order.
    std::vector<const GameObject*> _rectObjects;
    std::vector<RectTransform> _rects;
    int64_t _framesDrawn = 0;
    int64_t _framesRendered = 0;
    int64_t _framesDrawnInPart = 0;
    int _releaser = 0;
};

// "540x960" to a size; nullopt unless both are whole numbers from 16 to 8192.
std::optional<std::pair<int, int>> ParseResolution(const std::string& pText);

}  // namespace Engine
