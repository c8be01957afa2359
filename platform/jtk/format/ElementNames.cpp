#include "platform/jtk/format/ElementNames.h"

#include "platform/jtk/format/JtObjectTypes.h"

namespace jt
{

namespace
{

struct NamedType
{
    const Guid* type;
    const char* name;
};

const NamedType kNames[] = {
    {&types::kBaseNode, "Base Node"},
    {&types::kGroupNode, "Group Node"},
    {&types::kInstanceNode, "Instance Node"},
    {&types::kLODNode, "LOD Node"},
    {&types::kMetaDataNode, "Meta Data Node"},
    {&types::kNullShapeNode, "NULL Shape Node"},
    {&types::kPartNode, "Part Node"},
    {&types::kPartitionNode, "Partition Node"},
    {&types::kRangeLODNode, "Range LOD Node"},
    {&types::kSwitchNode, "Switch Node"},
    {&types::kBaseShapeNode, "Base Shape Node"},
    {&types::kPointSetShapeNode, "Point Set Shape Node"},
    {&types::kPolygonSetShapeNode, "Polygon Set Shape Node"},
    {&types::kPolylineSetShapeNode, "Polyline Set Shape Node"},
    {&types::kPrimitiveSetShapeNode, "Primitive Set Shape Node"},
    {&types::kTriStripSetShapeNode, "Tri-Strip Set Shape Node"},
    {&types::kVertexShapeNode, "Vertex Shape Node"},
    {&types::kWireHarnessSetShapeNode, "Wire Harness Set Shape Node"},
    {&types::kBaseAttribute, "Base Attribute"},
    {&types::kDrawStyleAttribute, "Draw Style Attribute"},
    {&types::kFragmentShaderAttribute, "Fragment Shader Attribute"},
    {&types::kGeometricTransformAttribute, "Geometric Transform Attribute"},
    {&types::kInfiniteLightAttribute, "Infinite Light Attribute"},
    {&types::kLightSetAttribute, "Light Set Attribute"},
    {&types::kLinestyleAttribute, "Linestyle Attribute"},
    {&types::kMaterialAttribute, "Material Attribute"},
    {&types::kPointLightAttribute, "Point Light Attribute"},
    {&types::kPointstyleAttribute, "Pointstyle Attribute"},
    {&types::kShaderEffectsAttribute, "Shader Effects Attribute"},
    {&types::kTextureImageAttribute, "Texture Image Attribute"},
    {&types::kVertexShaderAttribute, "Vertex Shader Attribute"},
    {&types::kBasePropertyAtom, "Base Property Atom"},
    {&types::kDatePropertyAtom, "Date Property Atom"},
    {&types::kIntegerPropertyAtom, "Integer Property Atom"},
    {&types::kFloatingPointPropertyAtom, "Floating Point Property Atom"},
    {&types::kLateLoadedPropertyAtom, "Late Loaded Property Atom"},
    {&types::kJTObjectReferencePropertyAtom, "JT Object Reference Property Atom"},
    {&types::kStringPropertyAtom, "String Property Atom"},
    {&types::kJTBRep, "JT B-Rep"},
    {&types::kPMIManagerMetaData, "PMI Manager Meta Data"},
    {&types::kPropertyProxyMetaData, "Property Proxy Meta Data"},
    {&types::kNullShapeLOD, "Null Shape LOD"},
    {&types::kPointSetShapeLOD, "Point Set Shape LOD"},
    {&types::kPolygonSetShapeLOD, "Polygon Set Shape LOD"},
    {&types::kPolylineSetShapeLOD, "Polyline Set Shape LOD"},
    {&types::kPrimitiveSetShape, "Primitive Set Shape"},
    {&types::kTriStripSetShapeLOD, "Tri-Strip Set Shape LOD"},
    {&types::kVertexShapeLOD, "Vertex Shape LOD"},
    {&types::kWireHarnessSetShape, "Wire Harness Set Shape"},
    {&types::kXTBRep, "XT B-Rep"},
    {&types::kWireframeRep, "Wireframe Rep"},
};

} // namespace

std::string ElementName(const Guid& type)
{
    for (const auto& n : kNames)
        if (*n.type == type)
            return n.name;
    return "element " + type.toString();
}

} // namespace jt
