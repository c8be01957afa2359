/*
 * Copies 16 matrix elements in and out of a transform that starts as the identity, so a null
 * source still leaves it filled.
 */
#include "platform/jtk/JtkTransform.h"

namespace
{
constexpr std::array<double, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

JtkTransform::JtkTransform(const double* elements) : m_elements(kIdentity)
{
    if (elements != nullptr)
        setElements(elements);
}

void JtkTransform::getElements(double out[16]) const
{
    for (int i = 0; i < 16; ++i)
        out[i] = m_elements[i];
}

void JtkTransform::setElements(const double elements[16])
{
    for (int i = 0; i < 16; ++i)
        m_elements[i] = elements[i];
}

bool JtkTransform::isIdentity() const
{
    // Compares exactly: an element of 1e-16 where the identity has 0 gives false.
    return m_elements == kIdentity;
}
