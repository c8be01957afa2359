// JtkCircleCurve (type 19): a circular arc from a start to an end point about a centre,
// counter-clockwise about the normal of its plane; start equal to end is the full circle. It
// keeps its three points and a copy of the normal.
#pragma once

#include "platform/jtk/JtkCurve.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkPoint.h"

#include <array>

class JtkCircleCurve : public JtkCurve
{
public:
    TypeID typeID() const override { return kCircleCurve; }

    JtkPoint* getStart() const { return m_start.get(); }
    JtkPoint* getEnd() const { return m_end.get(); }
    JtkPoint* getCenter() const { return m_center.get(); }
    const std::array<double, 3>& getNormal() const { return m_normal; }

private:
    friend class JtkEntityFactory;
    JtkCircleCurve(JtkPoint* start, JtkPoint* end, JtkPoint* center, const double* normal)
        : m_start(start), m_end(end), m_center(center), m_normal{normal[0], normal[1], normal[2]}
    {
    }

    JtkEntityPtr<JtkPoint> m_start;
    JtkEntityPtr<JtkPoint> m_end;
    JtkEntityPtr<JtkPoint> m_center;
    std::array<double, 3> m_normal;
};
