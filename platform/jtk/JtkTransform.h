// JtkTransform: a 4x4 placement matrix of 16 doubles in column-major order: element (r, c) at
// index 4 * c + r, translation in indices 12, 13, 14. It acts on column vectors.
#pragma once

#include "platform/jtk/JtkAttrib.h"

#include <array>

class JtkTransform : public JtkAttrib
{
public:
    TypeID typeID() const override { return kTransform; }

    void getElements(double out[16]) const;
    const std::array<double, 16>& elements() const { return m_elements; }
    void setElements(const double elements[16]);
    bool isIdentity() const;

private:
    friend class JtkEntityFactory;
    explicit JtkTransform(const double* elements); // null gives the identity

    std::array<double, 16> m_elements;
};
