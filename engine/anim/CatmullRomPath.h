#pragma once
// A Catmull-Rom curve through a list of points, walked by distance so that a tween along it moves
// at an even speed whatever the spacing of the points.
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class CatmullRomPath {
public:
    // Each segment between two points is measured in pResolution straight pieces; more pieces
    // give a truer even speed on tight bends.
    explicit CatmullRomPath(std::vector<Vec3> pPoints = {}, int pResolution = 10);

    // The point at pPercent (0..1, clamped) of the path's length. One point: that point;
    // no points: the origin.
    Vec3 Evaluate(float pPercent) const;
    // The point at parameter pT (0..1) of segment pSegment, the curve's own parametrisation.
    Vec3 SegmentPoint(int pSegment, float pT) const;

    float Length() const { return _lengths.empty() ? 0 : _lengths.back(); }
    const std::vector<Vec3>& Points() const { return _points; }

private:
    std::vector<Vec3> _points;
    int _resolution = 10;
    // Distance from the start to the end of each piece, segment by segment.
    std::vector<float> _lengths;
};

}  // namespace Engine
