// JTUtilWorkPointExporter: a host work point as a JT reference point.
#pragma once

#include "pmi/JTUtilWorkFeatureExporter.h"

namespace ZYL
{

class IWorkPoint;

class JTUtilWorkPointExporter : public JTUtilWorkFeatureExporter
{
public:
    JTUtilWorkPointExporter(JtkUnitHierarchy* node, JTUtilHelper& registry,
                            JTUtilComponentChildrenMap& childrenMap, IWorkPoint* point);

    JtkPMIReferenceGeometry* Export() override;

private:
    IWorkPoint* point;
};

} // namespace ZYL
