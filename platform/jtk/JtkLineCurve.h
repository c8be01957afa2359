// JtkLineCurve (type 18): the straight segment between two points, which it keeps.
#pragma once

#include "platform/jtk/JtkCurve.h"
#include "platform/jtk/JtkEntityPtr.h"
#include "platform/jtk/JtkPoint.h"

class JtkLineCurve : public JtkCurve
{
public:
    TypeID typeID() const override { return kLineCurve; }

    JtkPoint* getStart() const { return m_start.get(); }
    JtkPoint* getEnd() const { return m_end.get(); }

private:
    friend class JtkEntityFactory;
    JtkLineCurve(JtkPoint* start, JtkPoint* end) : m_start(start), m_end(end) {}

    JtkEntityPtr<JtkPoint> m_start;
    JtkEntityPtr<JtkPoint> m_end;
};
