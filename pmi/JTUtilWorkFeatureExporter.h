// JTUtilWorkFeatureExporter: the base of the exporters that turn a host work feature (work
// axis, plane or point) into JT PMI reference geometry under a component's JT node.
//
// An exporter is made on the stack for one feature and exported once. Each kind writes its
// geometry; SetProperties then gives the entity the colours, draw style, name and visibility
// of the feature, and enters it in the component's children map. Nothing here is owned.
#pragma once

class JtkPMIReferenceGeometry;
class JtkUnitHierarchy;

namespace ZYL
{

class IWorkFeature;
class JTUtilComponentChildrenMap;
class JTUtilHelper;

class JTUtilWorkFeatureExporter
{
public:
    virtual ~JTUtilWorkFeatureExporter() = default;
    JTUtilWorkFeatureExporter(const JTUtilWorkFeatureExporter&) = delete;
    JTUtilWorkFeatureExporter& operator=(const JTUtilWorkFeatureExporter&) = delete;

    // The new entity, attached to the node and registered under the feature's id; null when
    // the toolkit made none (then nothing else happens).
    virtual JtkPMIReferenceGeometry* Export() = 0;

    // The toolkit's draw type for a host curve font; 0 (solid) for fonts without one.
    static int DrawTypeOfFont(int hostFont);

protected:
    JTUtilWorkFeatureExporter(JtkUnitHierarchy* node, JTUtilHelper& registry,
                              JTUtilComponentChildrenMap& childrenMap);

    // Material colours, shininess and draw type from the feature's first known render style,
    // the feature's bare file name as name, its visibility, draw width 0, and the entry in the
    // children map.
    void SetProperties(JtkPMIReferenceGeometry* entity, const IWorkFeature* feature);

    JTUtilHelper* registry;
    JtkUnitHierarchy* node;
    JTUtilComponentChildrenMap* childrenMap;
};

} // namespace ZYL
