// JtkPMIEntity (type 93): the base of the PMI entities a node carries: annotations, reference
// geometry and model views. They are made with JtkEntityFactory::createPMI, which attaches
// them to a node (the node keeps them).
//
// Every PMI entity has an id that is unique within the process (1, 2, 3... in order of
// making) and a CAD type, which is its type id. Together they tell the PMI entities of a node
// apart. A name is optional.
#pragma once

#include "platform/jtk/JtkEntity.h"

class JtkPMIEntity : public JtkRefCounted
{
public:
    TypeID typeID() const override { return kPMIEntity; }

    int setName(const JtkString& name);
    const JtkString& getName() const { return m_name; }
    int getId() const { return m_id; }
    int getCadType() const { return typeID(); }

protected:
    JtkPMIEntity();

private:
    friend class JtkEntityFactory;
    // A new entity of a concrete PMI type (100, 103, 104, 105, 112, 124, 130, 131, 132), or
    // null for any other type.
    static JtkPMIEntity* make(TypeID type);

    int m_id;
    JtkString m_name;
};
