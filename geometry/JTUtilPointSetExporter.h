// JTUtilPointSetExporter: turns one host point into a JT point set holding that single point,
// with the material of the point's render style, and registers the set under the point's id.
// The part exporter later attaches registered point sets to the part as shapes.
//
// The exporter holds the point and the registry (neither owned). Coordinates are taken as they
// are, in the unit of the part the point belongs to.
#pragma once

namespace ZYL
{

class IPoint;
class JTUtilHelper;

class JTUtilPointSetExporter
{
public:
    JTUtilPointSetExporter(JTUtilHelper& registry, const IPoint* point);

    // Always true: a point set the toolkit does not make or does not fill is simply not
    // registered (and freed again).
    bool Export();

private:
    const IPoint* point;
    JTUtilHelper* registry;
};

} // namespace ZYL
