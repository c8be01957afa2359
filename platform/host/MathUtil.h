// MathUtil: the host's tolerances and small vector helpers.
//
// Tolerances (the host's choice): kZEROTOLERANCE decides whether a component is zero,
// kLINEARTOLERANCE whether two lengths agree, kANGULARTOLERANCE (radians) whether two
// directions agree, kPARAMTOLERANCE whether two curve or surface parameters agree.
// kLINEARTOLERANCE is the stricter of the linear and the parameter tolerance.
#pragma once

#include "platform/host/Matrix3d.h"
#include "platform/host/Position.h"
#include "platform/host/Vector.h"

namespace ZYL
{

class MathUtil
{
public:
    static constexpr double kZEROTOLERANCE = 1.0e-12;
    static constexpr double kLINEARTOLERANCE = 1.0e-6;
    static constexpr double kANGULARTOLERANCE = 1.0e-8;
    static constexpr double kPARAMTOLERANCE = 1.0e-5;

    // |a - b| <= tolerance (the bound is inclusive).
    static bool IsEqual(double a, double b, double tolerance);

    // Scales (x, y, z) to unit length in place; a zero or non-finite vector is left as it
    // is and the answer is false.
    static bool Normalize(double& x, double& y, double& z);

    static double VectorLength(double x, double y, double z);
    static double VectorLength(const Vector& v) { return VectorLength(v.x, v.y, v.z); }
    static double VectorLength(const double v[3]) { return VectorLength(v[0], v[1], v[2]); }

    // a x b.
    static Vector CrossProduct(const Vector& a, const Vector& b) { return a * b; }
    static void CrossProduct(const double a[3], const double b[3], double result[3]);

    // Both vectors non-zero and the angle between them at most tolerance (radians).
    static bool IsParallel(const Vector& a, const Vector& b, double tolerance);
    // Both vectors non-zero and the angle between them at least pi - tolerance.
    static bool IsAntiParallel(const Vector& a, const Vector& b, double tolerance);

    // The point moved by m, translation included.
    static Position TransformPosition(const Matrix3d& m, const Position& p);
};

} // namespace ZYL
