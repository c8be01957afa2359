// JtkPoint (type 14): a point in model space, the position of a vertex or an end or centre of
// an analytic curve. A new point made without coordinates lies at the origin.
#pragma once

#include "platform/jtk/JtkEntity.h"

class JtkPoint : public JtkRefCounted
{
public:
    TypeID typeID() const override { return kPoint; }

    // Returns 1.
    int setCoordinates(double x, double y, double z)
    {
        m_xyz[0] = x;
        m_xyz[1] = y;
        m_xyz[2] = z;
        return 1;
    }
    void getCoordinates(double& x, double& y, double& z) const
    {
        x = m_xyz[0];
        y = m_xyz[1];
        z = m_xyz[2];
    }
    double x() const { return m_xyz[0]; }
    double y() const { return m_xyz[1]; }
    double z() const { return m_xyz[2]; }

private:
    friend class JtkEntityFactory;
    JtkPoint() = default;
    JtkPoint(double x, double y, double z) : m_xyz{x, y, z} {}

    double m_xyz[3] = {0.0, 0.0, 0.0};
};
