// JtkAttrib: base of the attributes a node or shape can carry (materials, XT materials,
// transforms, texture images). It keeps the field-inheritance type it was made with.
#pragma once

#include "platform/jtk/JtkEntity.h"

class JtkAttrib : public JtkRefCounted
{
public:
    using JtkFieldInheritanceType = int;

    TypeID typeID() const override { return kAttrib; }
    JtkFieldInheritanceType getFieldInheritance() const { return m_inheritance; }

protected:
    explicit JtkAttrib(JtkFieldInheritanceType inheritance = 1) : m_inheritance(inheritance) {}

private:
    JtkFieldInheritanceType m_inheritance;
};
