/*
 * Builds rotations and inverts transforms, giving no inverse when the determinant is nearly zero.
 */
#include "engine/ui/Affine2.h"

#include <cmath>

namespace Engine {

Affine2 Affine2::Rotate(float pDegrees) {
    if (pDegrees == 0) return {};
    double radians = pDegrees * 3.14159265358979323846 / 180.0;
    float cs = static_cast<float>(std::cos(radians));
    float sn = static_cast<float>(std::sin(radians));
    // Snap the quarter turns so that they stay exactly axis-aligned.
    if (std::fabs(cs) < 1e-6f) cs = 0;
    if (std::fabs(sn) < 1e-6f) sn = 0;
    // 90 degrees gives {0, 1, -1, 0}: the point (1, 0) lands on (0, 1).
    return {cs, sn, -sn, cs, 0, 0};
}

std::optional<Affine2> Affine2::Inverse() const {
    float det = Determinant();
    if (std::fabs(det) < 1e-12f) return std::nullopt;
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // With scale 2 and tx 6, ia is 0.5 and the new tx is -3.
    return Affine2{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

}  // namespace Engine
