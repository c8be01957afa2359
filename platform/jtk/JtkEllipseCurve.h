// JtkEllipseCurve (type 20): an elliptic arc from a start to an end point about a centre, with
// its major and minor radius, the normal of its plane and the direction of its major axis
// (copies kept); start equal to end is the full ellipse.
#pragma once

#include "platform/jtk/JtkCurve.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkPoint.h"

#include <array>

class JtkEllipseCurve : public JtkCurve
{
public:
    TypeID typeID() const override { return kEllipseCurve; }

    JtkPoint* getStart() const { return m_start.get(); }
    JtkPoint* getEnd() const { return m_end.get(); }
    JtkPoint* getCenter() const { return m_center.get(); }
    double getMajorRadius() const { return m_majorRadius; }
    double getMinorRadius() const { return m_minorRadius; }
    const std::array<double, 3>& getNormal() const { return m_normal; }
    const std::array<double, 3>& getMajorAxis() const { return m_majorAxis; }

private:
    friend class JtkEntityFactory;
    JtkEllipseCurve(JtkPoint* start, JtkPoint* end, JtkPoint* center, double majorRadius,
                    double minorRadius, const double* normal, const double* majorAxis)
        : m_start(start), m_end(end), m_center(center), m_majorRadius(majorRadius),
          m_minorRadius(minorRadius), m_normal{normal[0], normal[1], normal[2]},
          m_majorAxis{majorAxis[0], majorAxis[1], majorAxis[2]}
    {
    }

    JtkEntityPtr<JtkPoint> m_start;
    JtkEntityPtr<JtkPoint> m_end;
    JtkEntityPtr<JtkPoint> m_center;
    double m_majorRadius;
    double m_minorRadius;
    std::array<double, 3> m_normal;
    std::array<double, 3> m_majorAxis;
};
