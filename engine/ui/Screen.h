#pragma once
// The drawing target and how the canvas maps onto it. The canvas keeps the reference resolution
// (by default 1080 x 1920, in canvas units with y up) along the side that limits the scale and
// grows along the other one: scale = min(target / reference), canvas = target / scale. So the
// canvas covers the whole target on every shape: stretched nodes reach every edge, and nodes
// anchored to a side stay at that side. Target pixels have their origin at the top-left corner,
// y down.
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Affine2.h"

namespace Engine {

struct CanvasMapping {
    Vec2 target;   // target size in pixels
    Rect picture;  // where the canvas lands, in target pixels (top-left origin): the whole target
    float scale = 1;  // pixels per canvas unit
    Vec2 canvas;   // canvas size in canvas units: the reference, grown to the target's shape

    Vec2 CanvasToTarget(Vec2 pCanvas) const {
        return {picture.x + pCanvas.x * scale, picture.y + picture.h - pCanvas.y * scale};
    }
    Vec2 TargetToCanvas(Vec2 pPixel) const {
        return {(pPixel.x - picture.x) / scale, (picture.y + picture.h - pPixel.y) / scale};
    }
    Affine2 CanvasToTargetTransform() const { return {scale, 0, 0, -scale, picture.x, picture.y + picture.h}; }
};

class Screen {
public:
    // How a reference canvas expands onto a target (pure; used by Screen itself).
    static CanvasMapping ComputeMapping(Vec2 pTarget, Vec2 pReference);

    // Set by the renderer whenever its target changes size.
    static void SetTargetSize(int pWidth, int pHeight);
    static int TargetWidth() { return static_cast<int>(_mapping.target.x); }
    static int TargetHeight() { return static_cast<int>(_mapping.target.y); }
    // The reference resolution the canvas is scaled from (templates are laid out for it).
    static void SetReferenceResolution(Vec2 pReference);
    static Vec2 ReferenceResolution() { return _reference; }
    // The canvas size the root objects lay out in: at least the reference on both sides.
    static Vec2 CanvasSize() { return _mapping.canvas; }
    static const CanvasMapping& Mapping() { return _mapping; }
    static float Scale() { return _mapping.scale; }

    // The app's screen: the picture's size in pixels.
    static int width();
    static int height();
    // The area free of notches and rounded corners, in picture pixels with the origin at the
    // picture's bottom-left corner (y up). The whole picture unless overridden.
    static Rect safeArea();
    // pFromTop: pArea is in window pixels with the origin at the top-left corner (y down), as a
    // desktop setting names it; it is turned over against the picture's height when read.
    static void SetSafeAreaOverride(std::optional<Rect> pArea, bool pFromTop = false);
    // "X,Y,W,H" (numbers) to a rectangle; nullopt when malformed or W/H not positive.
    static std::optional<Rect> ParseRect(const std::string& pText);

    static Vec2 TargetToCanvas(Vec2 pPixel) { return _mapping.TargetToCanvas(pPixel); }
    static Vec2 CanvasToTarget(Vec2 pCanvas) { return _mapping.CanvasToTarget(pCanvas); }

    // Back to 540 x 960 with the default reference and no safe-area override (tests).
    static void Reset();

private:
    static void Apply(Vec2 pTarget, Vec2 pReference);
    static inline Vec2 _reference{1080, 1920};
    static inline CanvasMapping _mapping{{540, 960}, {0, 0, 540, 960}, 0.5f, {1080, 1920}};
    static inline std::optional<Rect> _safeArea;
    static inline bool _safeAreaFromTop = false;
};

}  // namespace Engine
