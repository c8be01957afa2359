// JTUtilComponentExporter: the common base of the part and assembly exporters, each of which
// turns one host component into one JT hierarchy node.
//
// It holds the run's registry and the name the node gets, and attaches the children that parts
// and assemblies treat alike: PMI reference geometry already made for a child (JT type ids 129
// to 132) and work features (planes, axes and points), which it exports on the spot as
// reference geometry under the node. The derived exporters make the node (JTHierarchy) and add
// their own kinds of child in their ExportJTEntity.
//
// Ownership: the registry is not owned and must outlive the exporter; the node belongs to the
// toolkit's hierarchy and is kept alive by its registry entry.
#pragma once

#include "platform/host/UTF16String.h"
#include "platform/host/UTF8String.h"

class JtkUnitHierarchy;

namespace ZYL
{

class JTBoundingBox3d;
class JTUtilComponentChildrenMap;
class JTUtilHelper;

class JTUtilComponentExporter
{
public:
    virtual ~JTUtilComponentExporter() = default;
    JTUtilComponentExporter(const JTUtilComponentExporter&) = delete;
    JTUtilComponentExporter& operator=(const JTUtilComponentExporter&) = delete;

    // The JT node this exporter made; null before Export has made it.
    virtual JtkUnitHierarchy* JTHierarchy() = 0;

    // Attaches the JT counterpart of child childId to the node. The base attaches registered
    // PMI reference geometry, or exports a work plane, axis or point found under childId (a
    // plane is sized with box, the component's bounding box) and enters it in children. False
    // when there is no node yet or the child is none of these.
    virtual bool ExportJTEntity(const UTF8String& childId, const JTBoundingBox3d& box,
                                JTUtilComponentChildrenMap& children);

protected:
    JTUtilComponentExporter(JTUtilHelper& registry, const UTF16String& name);

    JTUtilHelper* registry;
    UTF16String name;

private:
    // Exports the work feature registered as host object childId under node.
    bool ExportWorkFeature(JtkUnitHierarchy* node, const UTF8String& childId,
                           const JTBoundingBox3d& box, JTUtilComponentChildrenMap& children);
};

} // namespace ZYL
