// JtkTopology: the C++ base of the B-rep topology entities (regions, shells, wires; faces,
// loops, coedges, edges and vertices come with their own headers).
#pragma once

#include "platform/jtk/JtkEntityPtr.h"

#include <vector>

class JtkTopology : public JtkRefCounted
{
public:
    TypeID typeID() const override { return kTopology; }

protected:
    JtkTopology() = default;
};

// An ordered list of kept topology or geometry members, with a type check on add.
template <typename T> class JtkMemberList
{
public:
    int add(T* member, JtkEntity::TypeID requiredSubType)
    {
        if (member == nullptr || !member->isOfSubType(requiredSubType))
            return 0;
        m_members.emplace_back(member);
        return 1;
    }
    int size() const { return static_cast<int>(m_members.size()); }
    T* at(int index) const
    {
        if (index < 0 || index >= size())
            return nullptr;
        return m_members[static_cast<size_t>(index)].get();
    }

private:
    std::vector<JtkEntityPtr<T>> m_members;
};
