// JTUtilWorkAxisExporter: a host work axis as a JT reference axis (from its first to its
// second point).
#pragma once

#include "pmi/JTUtilWorkFeatureExporter.h"

namespace ZYL
{

class IWorkAxis;

class JTUtilWorkAxisExporter : public JTUtilWorkFeatureExporter
{
public:
    JTUtilWorkAxisExporter(JtkUnitHierarchy* node, JTUtilHelper& registry,
                           JTUtilComponentChildrenMap& childrenMap, IWorkAxis* axis);

    JtkPMIReferenceGeometry* Export() override;

private:
    IWorkAxis* axis;
};

} // namespace ZYL
