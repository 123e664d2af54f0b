/*
 * Takes a frame through checks of rising cost and stops at the first that shows nothing to do.
 * Unmoved counters and rectangles skip the build; after a build, an unchanged command signature
 * skips the drawing; only then are the commands executed, in part or whole, and presented. The
 * _built fields describe the last build and _lastSignature the last drawn frame, and the two can
 * come from different frames. Attach must run before anything is drawn, and Detach before the SDL
 * renderer is destroyed.
 */
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/UnusedAssets.h"
#include "engine/render/RenderMetrics.h"
#include "engine/render/detail/SceneDrawer.h"
#include "engine/ui/AreaChanges.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiTree.h"

namespace Engine {

Renderer::Renderer() { InstallRenderMetrics(); }

// Only a last resort: a subclass that destroys its SDL renderer in its own destructor must call
// Detach there first, since this runs later. A second Detach does nothing.
Renderer::~Renderer() { Detach(); }

void Renderer::Attach(SDL_Renderer* pRenderer, int pWidth, int pHeight) {
    _renderer = pRenderer;
    SDL_RendererInfo info{};
    // A renderer whose info cannot be read is treated as software.
    bool software = SDL_GetRendererInfo(pRenderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    _drawer = std::make_unique<Detail::SceneDrawer>(pRenderer, software);
    _width = pWidth;
    _height = pHeight;
    _invalid = true;
    Screen::SetTargetSize(_width, _height);
    // The callback captures this, so it has to be removed in Detach before the object goes.
    _releaser = UnusedAssets::AddReleaser([this] { ReleaseUnusedTextures(); });
}

void Renderer::Detach() {
    if (_releaser) UnusedAssets::RemoveReleaser(_releaser);
    _releaser = 0;
    _drawer.reset();  // its textures belong to the SDL renderer: free them first
    _renderer = nullptr;
}

void Renderer::SetSize(int pWidth, int pHeight) {
    if (pWidth == _width && pHeight == _height) return;
    _width = pWidth;
    _height = pHeight;
    _invalid = true;
    Screen::SetTargetSize(_width, _height);  // input until the next frame maps onto the new size
}

size_t Renderer::LastCommandCount() const { return _drawer ? _drawer->CommandCount() : 0; }

void Renderer::SetCulling(bool pCull) {
    if (_drawer) _drawer->SetCulling(pCull);
    // The setting can change the commands without marking the scene, so the next frame must not be
    // skipped.
    _invalid = true;
}

namespace {

// Calls pVisit(object) for each active object under pRoots, parents first; stops at the first false.
template <class Visit>
bool RendererEachActive(const GameObject* pObject, Visit& pVisit) {
    // Skips an inactive object with its children, yet returns true so that the walk goes on to its
    // siblings.
    if (!pObject->activeSelf()) return true;
    if (!pVisit(pObject)) return false;
    for (const auto& child : pObject->children())
        if (!RendererEachActive(child.get(), pVisit)) return false;
    return true;
}

}  // namespace

bool Renderer::Unchanged(const std::vector<GameObject*>& pRoots) const {
    if (_invalid || !_hasFrame || GameObject::ChangeCounter() != _builtChanges || pRoots != _builtRoots) return false;
    return RectsUnchanged(pRoots);
}

// Walks the tree in the order KeepRects used and compares position by position. The kept object
// pointers are only compared, never followed, so they may belong to destroyed objects.
bool Renderer::RectsUnchanged(const std::vector<GameObject*>& pRoots) const {
    size_t index = 0;
    auto same = [&](const GameObject* pObject) {
        if (index >= _rects.size() || _rectObjects[index] != pObject ||
            std::memcmp(&_rects[index], &pObject->rect(), sizeof(RectTransform)) != 0)
            return false;
        ++index;
        return true;
    };
    for (const GameObject* root : pRoots)
        if (!RendererEachActive(root, same)) return false;
    // Catches a tree that got shorter: with three rectangles kept and two objects visited, both
    // match but index ends at 2.
    return index == _rects.size();
}

bool Renderer::RebuildMarked() {
    size_t count = 0;
    bool known = AreaChanges::MarkedSince(_builtAreaChanges, [&](const GameObject* pObject) {
        // Counting goes on past the end of the array, so a 65th object makes the count too large
        // and the result false, which leads to a full build.
        if (count < _marked.size()) _marked[count] = pObject;
        ++count;
    });
    return known && count <= _marked.size() && _drawer->Rebuild(_marked.data(), count);
}

void Renderer::KeepRects(const std::vector<GameObject*>& pRoots) {
    _rectObjects.clear();
    _rects.clear();
    auto keep = [&](const GameObject* pObject) {
        _rectObjects.push_back(pObject);
        _rects.push_back(pObject->rect());
        return true;
    };
    for (const GameObject* root : pRoots) RendererEachActive(root, keep);
}

// Screen's target size is shared, so the shortcut also requires it to match this renderer's size;
// otherwise RenderRoots sets it again.
bool Renderer::Render() {
    // Nothing marked changed: the roots are those of the last build (gathering them allocates).
    if (_drawer && GameObject::ChangeCounter() == _builtChanges &&
        Screen::Mapping().target == Vec2{static_cast<float>(_width), static_cast<float>(_height)} && Unchanged(_builtRoots)) {
        ++_framesRendered;
        _lastDrawn = false;
        return false;
    }
    return RenderRoots(UiTree::DrawOrderRoots());
}

bool Renderer::RenderRoots(const std::vector<GameObject*>& pRoots) {
    ++_framesRendered;
    _lastDrawn = false;
    _lastPartial = false;
    if (!_drawer || _width <= 0 || _height <= 0) return false;
    Screen::SetTargetSize(_width, _height);  // marks the scene changed when the mapping moves
    // Both counters are read after SetTargetSize, which may mark a change, and before the build,
    // so a mark made while building still counts as new for the next frame.
    uint64_t changes = GameObject::ChangeCounter();
    uint64_t areaChanges = AreaChanges::Counter();
    if (Unchanged(pRoots)) return false;
    // Every mark since the last build an area change: what differs is in the commands.
    bool areaOnly = !_invalid && _hasFrame && pRoots == _builtRoots && changes - _builtChanges == areaChanges - _builtAreaChanges;
    // For example, when the change counter went from 100 to 103 and the area counter from 40 to
    // 43, all three marks were area changes. At 104 one was something else, and the frame is drawn
    // whole.
    bool inPart = areaOnly && KeepsFrame();
    // With the rectangles as they were too, only the marked objects' commands are built again.
    bool rebuilt = areaOnly && RectsUnchanged(pRoots) && RebuildMarked();
    // After a rebuild of the marked objects alone KeepRects is not needed: RectsUnchanged has just
    // shown that the kept copy still holds.
    if (!rebuilt) {
        _drawer->Build(pRoots, Screen::Mapping());
        KeepRects(pRoots);
    }
    // Stored even if the signature check below skips the drawing, so the next frame without
    // changes stops before building.
    _builtChanges = changes;
    _builtAreaChanges = areaChanges;
    _builtRoots = pRoots;
    AreaChanges::ForgetUpTo(areaChanges);
    uint64_t signature = _drawer->Signature();
    if (!_invalid && _hasFrame && signature == _lastSignature) return false;
    // The limit is a quarter of the target: 540 by 960 gives 518400 pixels, so 129600. The product
    // is taken in 64 bits. A false result falls through to the full Execute.
    inPart = inPart && _drawer->ExecuteChanges(static_cast<int64_t>(_width) * _height / 4);
    if (!inPart) _drawer->Execute();
    Present();
    _lastPartial = inPart;
    if (inPart) ++_framesDrawnInPart;
    _lastSignature = signature;
    _hasFrame = true;
    _invalid = false;
    _lastDrawn = true;
    ++_framesDrawn;
    return true;
}

namespace {

// The caller frees the returned surface; nullptr means that it could not be made or read.
SDL_Surface* ReadTarget(SDL_Renderer* pRenderer, int pWidth, int pHeight) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, pWidth, pHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    if (SDL_RenderReadPixels(pRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) != 0) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

}  // namespace

bool Renderer::SaveScreenshot(const std::string& pPath, std::string* pError) {
    if (!_drawer || !_hasFrame) {
        if (pError) *pError = "no frame has been drawn yet";
        return false;
    }
    // A window's back buffer is undefined after presenting: draw the frame again to read it.
    if (!KeepsFrame()) _drawer->Execute();
    // Has to stand between the repeated Execute and Present, while the frame is still in the back
    // buffer.
    SDL_Surface* surface = ReadTarget(_renderer, _width, _height);
    if (!KeepsFrame()) Present();
    if (!surface) {
        if (pError) *pError = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    int result = IMG_SavePNG(surface, pPath.c_str());
    SDL_FreeSurface(surface);
    if (result != 0) {
        if (pError) *pError = "cannot write '" + pPath + "': " + IMG_GetError();
        return false;
    }
    return true;
}

std::optional<uint32_t> Renderer::ReadPixel(int pX, int pY) {
    if (!_drawer || !_hasFrame || pX < 0 || pY < 0 || pX >= _width || pY >= _height) return std::nullopt;
    if (!KeepsFrame()) _drawer->Execute();
    SDL_Rect one{pX, pY, 1, 1};
    uint32_t pixel = 0;
    // The 4 is the row length in bytes, one 32-bit pixel.
    int result = SDL_RenderReadPixels(_renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    if (!KeepsFrame()) Present();
    if (result != 0) return std::nullopt;
    return pixel;
}

void Renderer::ReleaseUnusedTextures() {
    if (_drawer) _drawer->ReleaseUnusedTextures();
}

// Splits at the first 'x': "540x960" gives "540" and "960". A second 'x', as in "540x960x2", stays
// in the height part and fails its digit check.
std::optional<std::pair<int, int>> ParseResolution(const std::string& pText) {
    size_t x = pText.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    auto number = [](const std::string& pPart) -> std::optional<int> {
        // At most five digits reach atoi, so the value cannot overflow an int.
        if (pPart.empty() || pPart.size() > 5) return std::nullopt;
        for (char c : pPart)
            if (c < '0' || c > '9') return std::nullopt;
        int value = std::atoi(pPart.c_str());
        if (value < 16 || value > 8192) return std::nullopt;
        return value;
    };
    auto w = number(pText.substr(0, x));
    auto h = number(pText.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::make_pair(*w, *h);
}

}  // namespace Engine
