/*
 * Measures the curve once, at construction, into a table of running distances, then turns a
 * fraction of the total length into a point by searching that table. The constructor and Evaluate
 * both go through SegmentPoint, so the measured curve and the walked one are the same. An entry's
 * index is segment * _resolution + piece; the filling loop and the lookup have to agree on that
 * order.
 */
#include "engine/anim/CatmullRomPath.h"

#include <algorithm>

namespace Engine {

CatmullRomPath::CatmullRomPath(std::vector<Vec3> pPoints, int pResolution)
    : _points(std::move(pPoints)), _resolution(std::max(1, pResolution)) {
    int segments = int(_points.size()) - 1;
    // With fewer than two points the table stays empty, so Length() is 0.
    if (segments < 1) return;
    _lengths.reserve(size_t(segments) * size_t(_resolution));
    float total = 0;
    Vec3 previous = _points.front();
    for (int s = 0; s < segments; ++s) {
        for (int i = 1; i <= _resolution; ++i) {
            Vec3 p = SegmentPoint(s, float(i) / float(_resolution));
            total += (p - previous).Length();
            _lengths.push_back(total);
            previous = p;
        }
    }
}

Vec3 CatmullRomPath::SegmentPoint(int pSegment, float pT) const {
    int count = int(_points.size());
    if (count == 0) return {};
    if (count == 1) return _points.front();
    pSegment = std::clamp(pSegment, 0, count - 2);
    Vec3 p1 = _points[size_t(pSegment)];
    Vec3 p2 = _points[size_t(pSegment) + 1];
    // Past either end the curve continues the end segment's direction: mirror the neighbour.
    Vec3 p0 = pSegment > 0 ? _points[size_t(pSegment) - 1] : p1 * 2 - p2;
    Vec3 p3 = pSegment + 2 < count ? _points[size_t(pSegment) + 2] : p2 * 2 - p1;
    float t = std::clamp(pT, 0.0f, 1.0f);
    float t2 = t * t;
    float t3 = t2 * t;
    // Gives p1 at t = 0 and p2 at t = 1, so neighbouring segments meet exactly on the shared
    // point.
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

Vec3 CatmullRomPath::Evaluate(float pPercent) const {
    if (_points.empty()) return {};
    if (_points.size() == 1) return _points.front();
    // Written as a negation so that NaN also lands on the first point.
    if (!(pPercent > 0)) return _points.front();
    if (pPercent >= 1) return _points.back();
    float total = Length();
    if (total <= 0) return _points.front();

    float distance = pPercent * total;
    auto it = std::lower_bound(_lengths.begin(), _lengths.end(), distance);
    size_t piece = std::min(size_t(it - _lengths.begin()), _lengths.size() - 1);
    float pieceEnd = _lengths[piece];
    float pieceStart = piece > 0 ? _lengths[piece - 1] : 0;
    float within = pieceEnd > pieceStart ? (distance - pieceStart) / (pieceEnd - pieceStart) : 1;
    // With a resolution of 10, piece 23 is segment 2, step 3; halfway through that piece the
    // parameter is (3 + 0.5) / 10 = 0.35.
    int segment = int(piece) / _resolution;
    int step = int(piece) % _resolution;
    return SegmentPoint(segment, (float(step) + within) / float(_resolution));
}

}  // namespace Engine
