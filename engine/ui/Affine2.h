#pragma once
// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
#include <optional>

#include "engine/core/Math.h"

namespace Engine {

struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine2 Translate(float pX, float pY) { return {1, 0, 0, 1, pX, pY}; }
    static Affine2 Scale(float pX, float pY) { return {pX, 0, 0, pY, 0, 0}; }
    // Counter-clockwise in a y-up space.
    static Affine2 Rotate(float pDegrees);

    Vec2 Apply(Vec2 pPoint) const { return {a * pPoint.x + c * pPoint.y + tx, b * pPoint.x + d * pPoint.y + ty}; }
    // This after pOther: (*this * pOther).Apply(p) == Apply(pOther.Apply(p)).
    Affine2 operator*(const Affine2& o) const {  // o: the other operand, as in Math.h
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    std::optional<Affine2> Inverse() const;
    // No rotation or shear: axis-aligned rectangles stay axis-aligned.
    bool IsAxisAligned() const { return b == 0 && c == 0; }
    float Determinant() const { return a * d - b * c; }
};

}  // namespace Engine
