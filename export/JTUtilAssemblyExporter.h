// JTUtilAssemblyExporter: turns one host assembly into a JT assembly node (JtkAssembly).
//
// Export makes the node, registers it under the assembly's id (which puts it on the assembly's
// layer), records the assembly's model views and units, writes its file properties, registers
// its bounding box (the union of its instances' boxes, which are in this assembly's
// coordinates already) and length unit, and adds the JT nodes registered for its children
// (part, assembly and instance nodes; PMI reference geometry and work features as the base
// handles them). Last, every render style override of the assembly becomes a material on the
// node that names the overridden occurrence by its path of JT nodes (a JtkReference), so that
// one occurrence of a part deep below can be coloured on its own.
//
// Order: the instances below the assembly, and the components they place, must have been
// exported first; a child without a registered node is missing from the node and its box.
//
// Ownership: the assembly and the stream are not owned; the node lives by its registry entry
// and its parent's child list. Each override material is new and is kept by the node.
#pragma once

#include "export/JTUtilComponentExporter.h"

class JtkAssembly;

namespace ZYL
{

class IAssembly;
class JTUtilOutputStream;

class JTUtilAssemblyExporter : public JTUtilComponentExporter
{
public:
    // stream is read for the file properties only; with null none are written.
    JTUtilAssemblyExporter(IAssembly* assembly, JTUtilHelper& registry, const UTF16String& name,
                           const JTUtilOutputStream* stream);

    // Builds and registers the assembly node. Returns true once it has run; false only when the
    // toolkit made no assembly node (nothing is registered then). Once the assembly is registered,
    // by this exporter or another, a further Export keeps that first export whole and makes
    // nothing.
    bool Export();

    JtkUnitHierarchy* JTHierarchy() override;
    bool ExportJTEntity(const UTF8String& childId, const JTBoundingBox3d& box,
                        JTUtilComponentChildrenMap& children) override;

private:
    // The union of the registered boxes of the assembly's children; invalid when none has one.
    void CalculateBoundingBox(JTBoundingBox3d& box) const;
    // One material per usable override: the override's first style, referring to its path.
    void HandlePropertyOverrides();

    IAssembly* assembly;
    JtkAssembly* jtAssembly = nullptr;
    const JTUtilOutputStream* stream;
};

} // namespace ZYL
