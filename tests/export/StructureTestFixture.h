// Shared pieces of the structure exporter suites: a started toolkit with reset stand-ins, a
// registry and a host model per test, and short ways to register component nodes and read
// transforms back.
#pragma once

#include "export/JTUtilHelper.h"
#include "platform/host/memory/MemoryModel.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "tests/support/StartedToolkitTest.h"

#include <array>

class StructureTest : public StartedToolkitTest
{
protected:
    // A part node registered under id, as the part exporter leaves it: with a box and a unit
    // when given.
    JtkPart* RegisterPartNode(const ZYL::UTF8String& id, const ZYL::JTBoundingBox3d* box = nullptr,
                              ZYL::UnitTypeEnum unit = ZYL::eUnitNone)
    {
        JtkPart* part = JtkEntityFactory::createPart(JtkString(id.c_str()), 0, -1);
        registry.AddJTEntity(id, part, false);
        if (box != nullptr)
            registry.AddBoundingBox(id, *box);
        registry.AddLengthUnit(id, unit);
        return part;
    }

    // The 16 elements of node's transform, or none.
    static std::array<double, 16> TransformOf(const JtkHierarchy* node)
    {
        const JtkTransform* t = node != nullptr ? node->getTransform() : nullptr;
        return t != nullptr ? t->elements() : std::array<double, 16>{};
    }

    // The translation part of a column-major matrix.
    static std::array<double, 3> TranslationOf(const std::array<double, 16>& m)
    {
        return {m[12], m[13], m[14]};
    }

    ZYL::JTUtilHelper registry;
    ZYL::MemoryModel model;
};
