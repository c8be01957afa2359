// JTUtilPartExporter: turns one host part into a JT part node (JtkPart).
//
// Export makes the node, registers it under the part's id (which puts it on the part's layer),
// records the part's model views, units, bounding box (the union of its children's registered
// boxes) and length unit, writes the part's file properties, and attaches every child found in
// the registry, in child order:
//   - bodies: from their Parasolid entity tags when the stream writes XT B-rep, otherwise from
//     their JT topology, which goes into the one JtkBrep all bodies of the part share (shapes
//     in the same list go to LOD 0);
//   - a registered point set or polygon set (JT types 22, 24), or the shapes of a registered
//     entity list, at LOD 0;
//   - PMI reference geometry and work features (see JTUtilComponentExporter).
// Then the PMI collected in the registry since the last part becomes PMI under the node, and
// the part's children map (its PMI entities by key) is filed in the registry.
//
// The part's children must be in the registry before Export runs. A child that fits none of
// the kinds above is skipped.
//
// Ownership: the part and the stream are not owned. The node lives by its registry entry.
#pragma once

#include "export/JTUtilComponentExporter.h"

class JtkPart;

namespace ZYL
{

class IPart;
class JTUtilOutputStream;

class JTUtilPartExporter : public JTUtilComponentExporter
{
public:
    // stream says which kind of B-rep goes out and feeds the file properties. Without a stream
    // bodies go out as JT topology and no file properties are written.
    JTUtilPartExporter(IPart* part, JTUtilHelper& registry, JTUtilOutputStream* stream,
                       const UTF16String& name);

    // Builds and registers the part node. Returns true once it has run; false only when the
    // toolkit made no part node (nothing is registered then). Once the part is registered, by
    // this exporter or another, a further Export keeps that first export whole and makes nothing.
    bool Export();

    JtkUnitHierarchy* JTHierarchy() override;
    bool ExportJTEntity(const UTF8String& childId, const JTBoundingBox3d& box,
                        JTUtilComponentChildrenMap& children) override;

private:
    // The union of the registered boxes of the part's children; invalid when none has one.
    void CalculateBoundingBox(JTBoundingBox3d& box) const;
    // Adds the child's Parasolid tags as XT bodies; false when it has no Parasolid list.
    bool ExportPSBody(const UTF8String& childId);
    // Adds the child's JT topology to the part's B-rep and its shapes to LOD 0; false when it
    // has no JT entity list or no B-rep can be had.
    bool ExportJTBrep(const UTF8String& childId);

    IPart* part;
    JtkPart* jtPart = nullptr;
    JTUtilOutputStream* stream;
};

} // namespace ZYL
