#pragma once
// A polyline drawn by the renderer in its object's place in the draw order. Points are in the
// object's own space in canvas units, measured from its pivot (so the line moves, turns and
// scales with the object and everything above it). Width and colour run from their start values
// to their end values along the line's length; an optional dash pattern cuts it into pieces.
// Corners are mitred (the miter capped at twice the half width), ends are square and flush.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace Engine {

class LineRenderer : public Component {
public:
    struct Vertex {
        Vec2 position;  // canvas units from the pivot
        Color color;
    };

    void SetPoints(std::vector<Vec2> pPoints);
    void Clear();
    const std::vector<Vec2>& points() const { return _points; }

    // Canvas units across the line at its start; the end takes it unless given its own.
    void SetWidth(float pWidth);
    float width() const { return _width; }
    void SetEndWidth(std::optional<float> pWidth);
    float endWidth() const { return _endWidth.value_or(_width); }

    void SetColor(Color pColor);
    const Color& color() const { return _color; }
    void SetEndColor(std::optional<Color> pColor);
    Color endColor() const { return _endColor.value_or(_color); }

    // Drawn pieces of pOn canvas units with gaps of pOff between them, from the start; pOff <= 0
    // draws a solid line. A dotted line is pieces as long as the line is wide.
    void SetDash(float pOn, float pOff);
    float dashOn() const { return _dashOn; }
    float dashOff() const { return _dashOff; }

    // The width and colour at a fraction of the length (0 start, 1 end).
    float WidthAt(float pT) const;
    Color ColorAt(float pT) const;
    float Length() const;

    // The line as a list of triangles (three vertices each); empty with fewer than two distinct
    // points or no width.
    const std::vector<Vertex>& Triangles() const;
    // The box that the triangles lie in, from the pivot; nullopt when nothing is drawn.
    std::optional<Rect> Bounds() const;

    // "points" ([[x, y], ...]), "width", "endWidth", "color", "endColor", "dash" ([on, off]).
    bool Configure(const Props& pProps, std::string* pError) override;

private:
    void Changed();
    void Build() const;

    std::vector<Vec2> _points;
    float _width = 10;
    std::optional<float> _endWidth;
    Color _color{1, 1, 1, 1};
    std::optional<Color> _endColor;
    float _dashOn = 0, _dashOff = 0;
    // Built on first use after a change: the renderer asks for them for culling and drawing.
    mutable bool _built = false;
    mutable std::vector<Vertex> _triangles;
    mutable std::optional<Rect> _bounds;
};

}  // namespace Engine
