#pragma once
// Plays a frame's commands on an SDL renderer. On software renderers it keeps copies of steady
// sprite parts already scaled and tinted to how they are drawn (made when the same copy shows
// up in two frames running), since the software renderer's scaled and tinted blits cost several
// times its plain one. A part whose opacity changes from frame to frame (a fade) is kept scaled
// and coloured at full opacity, its opacity applied when it is drawn.
#include <SDL2/SDL_rect.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <vector>

#include "engine/render/detail/DrawCommand.h"

struct SDL_Renderer;
struct SDL_Vertex;
struct SDL_Texture;
struct SDL_Surface;

namespace Engine::Detail {

class CommandPlayer {
public:
    CommandPlayer(SDL_Renderer* pRenderer, bool pBakeCopies);
    ~CommandPlayer();
    CommandPlayer(const CommandPlayer&) = delete;
    CommandPlayer& operator=(const CommandPlayer&) = delete;

    // Clears the target and draws the commands.
    void Play(const std::vector<Command>& pCommands, const std::vector<Vertex>& pVertices);
    // Draws only where the commands differ from the last played ones, over the pixels that play
    // left on the target; false (nothing drawn) when that is not one area of at most pMaxPixels.
    bool PlayChanges(const std::vector<Command>& pCommands, const std::vector<Vertex>& pVertices, int64_t pMaxPixels);
    // Forgets the copies (their textures are going away).
    void DropBaked();
    // Forgets the copies made from one texture.
    void DropBakedOf(uint32_t pTextureId);

private:
    struct BakeKey {
        uint32_t texture;
        int sx, sy, sw, sh, dw, dh;
        uint32_t rgba;
        bool operator<(const BakeKey& o) const;
    };
    struct Baked {
        SDL_Texture* texture = nullptr;
        SDL_Surface* pixels = nullptr;  // kept for copies drawn at changing opacities
        bool opaque = false;
        int64_t lastUsed = 0;
        size_t size = 0;  // pixels
    };

    // *pAlpha: the opacity to draw the copy with (255 for a copy baked at the command's own).
    Baked* BakedFor(const Command& pCommand, const SDL_Rect& pSrc, const SDL_Rect& pDst, bool pPlain, uint8_t* pAlpha);
    Baked* Bake(const BakeKey& pKey, const Command& pCommand, const SDL_Rect& pSrc, const SDL_Rect& pDst, bool pKeepPixels);
    bool FadePart(const Baked& pCopy, uint8_t pAlpha, const SDL_Rect& pDst, const SDL_Rect& pCut);
    // Frames running, up to the last one, in which the copy was asked for and not found.
    int FramesSeen(const BakeKey& pKey) const;
    bool CopyPart(const Command& pCommand, const SDL_Rect& pSrc, const SDL_Rect& pDst, const SDL_Rect& pShown);
    void EvictBaked();
    // Draws the commands over pArea's pixels only (all of them without one). In an area, from
    // pRestoreFrom on over the pixels kept under it (when that skips any command), and keeps
    // the pixels under command pKeepAt (SIZE_MAX: none) as they are drawn.
    void Draw(const std::vector<Command>& pCommands, const std::vector<Vertex>& pVertices, const SDL_Rect* pArea,
              size_t pRestoreFrom, size_t pKeepAt);
    void KeepUnder(const SDL_Rect& pArea, size_t pFrom);
    // Where the command may be cut by an area and still draw there just what the whole draws:
    // not at all for stretched blits (the software renderer samples a cut stretch from other
    // places), at even columns from a row's start for blended ones (which round pixel pairs and
    // single pixels differently).
    enum class Cut : uint8_t { Anywhere, EvenColumns, Never };
    Cut CutOf(const Command& pCommand, int pTargetW, int pTargetH) const;
    void KeepPlayed(const std::vector<Command>& pCommands, const std::vector<Vertex>& pVertices);
    void AddArea(const SDL_Rect& pPlace);
    bool GrowArea(SDL_Rect& pArea, const std::vector<Command>& pCommands, const std::vector<Vertex>& pVertices, int pW, int pH,
                  int64_t pMaxPixels) const;
    // What Draw does for a copy command's baked copy, without the drawing.
    void NoteCopy(const Command& pCommand, int pTargetW, int pTargetH);

    SDL_Renderer* _renderer;
    bool _bake;
    // Copies come and go with animations (particles' sizes): their entries are taken from and
    // given back to a pool of the map's own, so a steady frame allocates none.
    std::pmr::unsynchronized_pool_resource _bakedPool;
    std::pmr::map<BakeKey, Baked> _baked{&_bakedPool};
    struct Seen {
        BakeKey key;
        int frames = 0;
    };
    std::vector<Seen> _seenLast, _seenNow;  // unbaked repeats: _baked when seen two frames running
    size_t _bakedPixels = 0;
    size_t _budget = 0;  // pixels, from the target's size
    int64_t _executions = 0;
    std::vector<SDL_Vertex> _sdlVertices;
    SDL_Texture* _scratch = nullptr;  // the shown parts of large stretches, one at a time
    int _scratchW = 0, _scratchH = 0;
    SDL_Texture* _fade = nullptr;  // copies drawn at an opacity of their own, one at a time
    int _fadeW = 0, _fadeH = 0;
    // The commands last played (copies kept in place: no allocation once they have grown), to
    // find where the next frame differs.
    std::vector<Command> _played;
    std::vector<Vertex> _playedVertices;
    bool _hasPlayed = false;
    std::array<SDL_Rect, 4> _areas{};  // drawn again by PlayChanges
    size_t _areaCount = 0;
    // An area's pixels as the commands below _underFrom left them (a steady backdrop under a
    // glow that fades every frame): drawn again in part, that area starts from them.
    SDL_Texture* _under = nullptr;
    int _underW = 0, _underH = 0;
    SDL_Rect _underArea{};
    size_t _underFrom = 0;
    bool _underKept = false;
    uint64_t _bakes = 0;  // copies made, or made to be drawn another way
};

}  // namespace Engine::Detail
