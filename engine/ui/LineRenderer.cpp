/*
 * Turns a list of points into coloured triangles and the box around them. The setters store values
 * and drop the cached result; the first Triangles() or Bounds() call after that runs Build once,
 * and both share what it made. Build removes repeated points, measures each remaining one's
 * distance along the line, optionally cuts the line into dashes, then widens each piece into a
 * strip. Width and colour are looked up by distance over the whole line, so they run on across the
 * gaps of a dash pattern.
 */
#include "engine/ui/LineRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Props.h"
#include "engine/ui/UiProps.h"

namespace Engine {

namespace {

// Build drops a point closer than this to the last one kept, and treats a shorter sum of two
// normals as a full turn back.
constexpr float SAME_POINT = 1e-4f;
constexpr float MITER_LIMIT = 2;       // times the half width
constexpr float SHORTEST_DASH = 0.5f;  // canvas units: keeps a tiny pattern from making a piece per pixel
constexpr size_t MOST_PIECES = 20000;

struct LineStop {
    Vec2 at;
    float along = 0;  // canvas units from the start
};

float Dot(Vec2 pA, Vec2 pB) { return pA.x * pB.x + pA.y * pB.y; }

// The unit normal to the left of travel with y up: going along +x gives {0, 1}. Coincident points
// have no direction, so they get a fixed normal instead of a division by zero.
Vec2 NormalOf(Vec2 pFrom, Vec2 pTo) {
    Vec2 d = pTo - pFrom;
    float length = d.Length();
    return length > 0 ? Vec2{-d.y / length, d.x / length} : Vec2{0, 1};
}

// The stops of the line between the distances pFrom and pTo; pSegment is the segment the search
// starts at and is left where pFrom lies, since pieces come in order.
std::vector<LineStop> Cut(const std::vector<LineStop>& pLine, float pFrom, float pTo, size_t* pSegment) {
    // A reference, so the advance is kept for the next piece and a dashed line is walked once.
    // Callers must therefore pass rising pFrom values. The bound j + 2 keeps j + 1 a valid index
    // for the interpolation below.
    size_t& j = *pSegment;
    while (j + 2 < pLine.size() && pLine[j + 1].along <= pFrom) ++j;
    auto at = [&](size_t pIndex, float pAlong) {
        const LineStop& a = pLine[pIndex];
        const LineStop& b = pLine[pIndex + 1];
        float span = b.along - a.along;
        float k = span > 0 ? std::clamp((pAlong - a.along) / span, 0.0f, 1.0f) : 0;
        return LineStop{Lerp(a.at, b.at, k), pAlong};
    };
    // Both cut ends are interpolated and the original corners strictly between them are kept. With
    // stops at 0, 10 and 30, cutting 5 to 15 gives stops at 5, 10 and 15.
    std::vector<LineStop> piece{at(j, pFrom)};
    size_t k = j + 1;
    for (; k + 1 < pLine.size() && pLine[k].along < pTo; ++k)
        if (pLine[k].along > pFrom) piece.push_back(pLine[k]);
    // The loop stops at the first stop not before pTo, or at the last one, so k - 1 starts the
    // segment that holds pTo.
    piece.push_back(at(k - 1, pTo));
    return piece;
}

}  // namespace

void LineRenderer::SetPoints(std::vector<Vec2> pPoints) {
    _points = std::move(pPoints);
    Changed();
}

void LineRenderer::Clear() {
    if (_points.empty()) return;
    _points.clear();
    Changed();
}

void LineRenderer::SetWidth(float pWidth) {
    _width = std::max(0.0f, pWidth);
    Changed();
}

void LineRenderer::SetEndWidth(std::optional<float> pWidth) {
    _endWidth = pWidth ? std::optional<float>(std::max(0.0f, *pWidth)) : std::nullopt;
    Changed();
}

void LineRenderer::SetColor(Color pColor) {
    _color = pColor;
    Changed();
}

void LineRenderer::SetEndColor(std::optional<Color> pColor) {
    _endColor = pColor;
    Changed();
}

void LineRenderer::SetDash(float pOn, float pOff) {
    // Both lengths become 0 for a solid line, and Build tests only the gap. An on length of 0 with
    // a gap of 4 becomes 0.5 on, 4 off.
    _dashOn = pOff > 0 ? std::max(pOn, SHORTEST_DASH) : 0;
    _dashOff = pOff > 0 ? std::max(pOff, SHORTEST_DASH) : 0;
    Changed();
}

// Setters must end here: Build is skipped while _built is true, so a field changed without this
// call would leave old triangles in use.
void LineRenderer::Changed() {
    _built = false;
    GameObject::MarkChanged();
}

// The fraction is clamped, so the ends hold beyond 0 and 1. Width 10 with end width 4 gives 7 at
// 0.5.
float LineRenderer::WidthAt(float pT) const { return Lerp(_width, endWidth(), std::clamp(pT, 0.0f, 1.0f)); }

Color LineRenderer::ColorAt(float pT) const { return Lerp(_color, endColor(), std::clamp(pT, 0.0f, 1.0f)); }

float LineRenderer::Length() const {
    float length = 0;
    for (size_t i = 1; i < _points.size(); ++i) length += (_points[i] - _points[i - 1]).Length();
    return length;
}

const std::vector<LineRenderer::Vertex>& LineRenderer::Triangles() const {
    if (!_built) Build();
    return _triangles;
}

std::optional<Rect> LineRenderer::Bounds() const {
    if (!_built) Build();
    return _bounds;
}

void LineRenderer::Build() const {
    // Set before the early returns, so a line with nothing to draw is remembered as empty and not
    // rebuilt on each request.
    _built = true;
    _triangles.clear();
    _bounds.reset();
    std::vector<LineStop> line;
    for (Vec2 p : _points) {
        if (!line.empty() && (p - line.back().at).Length() < SAME_POINT) continue;
        float along = line.empty() ? 0 : line.back().along + (p - line.back().at).Length();
        line.push_back({p, along});
    }
    if (line.size() < 2 || std::max(_width, endWidth()) <= 0) return;
    // Read now because a solid line is moved into pieces below.
    float total = line.back().along;

    std::vector<std::vector<LineStop>> pieces;
    if (_dashOff > 0) {
        size_t segment = 0;
        // With 10 on and 5 off, a line of 32 gives 0 to 10, 15 to 25 and a shortened 30 to 32. The
        // count limit bounds the work on a very long line; what lies past the last piece is not
        // drawn.
        for (float from = 0; from < total && pieces.size() < MOST_PIECES; from += _dashOn + _dashOff)
            pieces.push_back(Cut(line, from, std::min(from + _dashOn, total), &segment));
    } else {
        pieces.push_back(std::move(line));
    }

    for (const std::vector<LineStop>& piece : pieces) {
        if (piece.size() < 2) continue;
        // Each stop's two edge points, left and right of the direction of travel.
        std::vector<std::pair<Vertex, Vertex>> edges;
        for (size_t i = 0; i < piece.size(); ++i) {
            float t = total > 0 ? piece[i].along / total : 0;
            float half = WidthAt(t) / 2;
            // An end stop has one neighbour, so it uses that segment's normal for both sides,
            // which gives the square end.
            Vec2 before = i > 0 ? NormalOf(piece[i - 1].at, piece[i].at) : NormalOf(piece[i].at, piece[i + 1].at);
            Vec2 after = i + 1 < piece.size() ? NormalOf(piece[i].at, piece[i + 1].at) : before;
            Vec2 miter = before + after;
            float length = miter.Length();
            Vec2 offset = before * half;
            if (length > SAME_POINT) {
                miter = miter * (1 / length);
                // Dividing by the cosine of half the turn keeps both segments at full width: a
                // right-angle corner moves out by half / 0.707, about 1.41 times half. The floor
                // of 0.5 caps this at twice half. When the line doubles back the normals cancel,
                // and the plain offset above stands.
                offset = miter * (half / std::max(Dot(miter, before), 1 / MITER_LIMIT));
            }
            Color color = ColorAt(t);
            edges.push_back({Vertex{piece[i].at + offset, color}, Vertex{piece[i].at - offset, color}});
        }
        for (size_t i = 0; i + 1 < edges.size(); ++i) {
            const auto& [l0, r0] = edges[i];
            const auto& [l1, r1] = edges[i + 1];
            // Two triangles per segment, wound the same way and sharing the edge r0 to l1.
            // Neighbouring segments reuse a stop's edge points, so corners have no gap.
            _triangles.insert(_triangles.end(), {l0, r0, l1, r0, r1, l1});
        }
    }
    if (_triangles.empty()) return;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vertex& v : _triangles) {
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x);
        y1 = std::max(y1, v.position.y);
    }
    _bounds = Rect{x0, y0, x1 - x0, y1 - y0};
}

bool LineRenderer::Configure(const Props& pProps, std::string* pError) {
    auto fail = [pError](const std::string& pText) {
        if (pError) *pError = pText;
        return false;
    };
    // Points are gathered in a local list, so a malformed entry leaves the current line as it was.
    if (pProps.Has("points")) {
        std::vector<Vec2> points;
        for (const Props& point : pProps.Array("points")) {
            std::vector<Props> xy = point.Elements();
            if (!point.IsArray() || xy.size() != 2 || !xy[0].IsNumber() || !xy[1].IsNumber())
                return fail("'points' must be [[x, y], ...]");
            points.push_back({static_cast<float>(xy[0].AsNumber()), static_cast<float>(xy[1].AsNumber())});
        }
        SetPoints(std::move(points));
    }
    SetWidth(static_cast<float>(pProps.Number("width", _width)));
    if (pProps.Has("endWidth")) SetEndWidth(static_cast<float>(pProps.Number("endWidth")));
    Color color = _color;
    if (!UiProps::ColorKey(pProps, "color", &color, pError)) return false;
    SetColor(color);
    if (pProps.Has("endColor")) {
        // The start colour is what "endColor" is read over.
        Color end = color;
        if (!UiProps::ColorKey(pProps, "endColor", &end, pError)) return false;
        SetEndColor(end);
    }
    if (pProps.Has("dash")) {
        std::vector<Props> dash = pProps.Array("dash");
        if (dash.size() != 2 || !dash[0].IsNumber() || !dash[1].IsNumber()) return fail("'dash' must be [on, off]");
        SetDash(static_cast<float>(dash[0].AsNumber()), static_cast<float>(dash[1].AsNumber()));
    }
    return true;
}

}  // namespace Engine
