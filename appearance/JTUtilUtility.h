// JTUtilUtility: stateless conversions between host values and JT toolkit values.
//
// Export side: a host render style becomes a JtkMaterial, a host matrix a JtkTransform; length
// units convert both ways between the host's UnitTypeEnum and the toolkit's JtkUnits by one
// fixed table; two units give the scaling matrix between them. Helpers shared by both sides:
// three-number id texts, JtkString to UTF8String, the release of toolkit-allocated memory, the
// lookup of a property among those already written, and the modelling-service settings that a
// B-rep export needs.
//
// Ownership: the material and the transform returned are new, unreferenced toolkit entities
// handed to the caller. Memory the toolkit allocates for us goes back through JtDelete, never
// through our own allocator. Nothing here throws or keeps state.
#pragma once

#include "platform/host/Matrix3d.h"
#include "platform/host/UTF8String.h"
#include "platform/host/UnitTypeEnum.h"
#include "platform/jtk/JtkUnitHierarchy.h"

#include <map>

class JtkHierarchy;
class JtkMaterial;
class JtkProperty;
class JtkTexImage;
class JtkString;
class JtkTransform;
class JtkXTMaterial;

namespace ZYL
{

class EditableModelingServiceSettings;
class IRenderStyle;
class JTCacheHelper;
class ObjectCollector;
class IUnit;

class JTUtilUtility
{
public:
    // Properties already written on one node, by key (see JTUtilPropertyExporter).
    using PropertyMap = std::multimap<UTF8String, JtkProperty*>;

    // A new material carrying the style's diffuse, ambient, emission and specular colours
    // (RGBA), its shininess (host 0-1 scaled to the toolkit's 0-128) and its label as name.
    // What the style leaves unspecified keeps the toolkit's initial value. Null when the toolkit
    // could not create a material.
    static JtkMaterial* RenderStyleToJtk(const IRenderStyle* style);

    // A new transform with the matrix's 16 elements in column-major order; the identity for a
    // null matrix.
    static JtkTransform* TransformToJtk(const Matrix3d* matrix);

    // matrix preceded by the uniform scaling from fromUnit to toUnit (a copy of matrix, or the
    // identity for null, when the units agree or either is not given).
    static Matrix3d UnitScaleTransform(const Matrix3d* matrix, UnitTypeEnum fromUnit,
                                       UnitTypeEnum toUnit);

    // The toolkit unit paired with the object's length unit; metres (5) when the object gives
    // none or one outside the table.
    static JtkUnits GetJtkUnitsFromIUnit(IUnit* unit);
    // The host unit paired with a toolkit unit; metres (11) for 0 and values outside the table.
    static UnitTypeEnum GetUnitTypeEnumFromJtkUnits(const JtkUnits& units);

    // The units of the nearest ancestor of node that carries units; 0 when none does.
    static JtkUnits GetParentUnits(JtkHierarchy* node);
    // The host length unit in force at node: its own units, else an ancestor's, else (for a root
    // assembly with one child, when scale is 1) the child's. 0 when node carries no units at
    // all (null, or not a unit hierarchy).
    static void GetLengthUnitType(JtkHierarchy* const node, UnitTypeEnum& result, double scale);

    // The id made of a, b and c with three decimals each, and suffix when it is not empty,
    // joined by the host's rule for one id segment.
    static UTF8String udoubles2str(double a, double b, double c, const UTF8String& suffix);

    // The bytes of a toolkit string.
    static UTF8String JtkToAString(const JtkString& text);

    // Gives memory the toolkit allocated for us back to it; null is ignored.
    static void JtDelete(void* memory);

    // Whether properties holds, under key, a property equal to candidate.
    static bool FindProperty(const PropertyMap& properties, const UTF8String& key,
                             JtkProperty* candidate);

    // Asks the modelling service for NURBS approximations of bodies, split periodic geometry
    // and flattened geometry containers, as B-rep export needs them.
    static void SetSettingsForBodyExports(EditableModelingServiceSettings* settings,
                                          bool approximateToSourceTolerance);

    // Import side (defined with the import code): style ids and styles made once per id in the
    // host collector, each new id also recorded in the cache's style or texture collector.

    // The id of a material's (or XT material's) diffuse colour, with textureId as a fourth
    // element when not empty; empty for null or a material without that colour.
    static UTF8String GetStyleIdFromMaterial(JtkMaterial* material, const UTF8String& textureId);
    static UTF8String GetStyleIdFromXTMaterial(JtkXTMaterial* material,
                                               const UTF8String& textureId);
    // Makes the JTStyle of material under styleId unless the collector holds that id already;
    // true when a style was made. AddStyle2 with useMaterialNames labels it with the material's
    // name.
    static bool AddStyle(const UTF8String& styleId, JtkMaterial* material, JTCacheHelper* cache,
                         ObjectCollector* collector, const UTF8String& textureId);
    static bool AddStyle2(const UTF8String& styleId, JtkMaterial* material, JTCacheHelper* cache,
                          ObjectCollector* collector, const UTF8String& textureId,
                          bool useMaterialNames);
    // The id of the colour style of a hexadecimal colour text (low byte red, high byte blue),
    // made when absent; empty for a null collector or cache.
    static UTF8String JTKTextColorToStyle(const JtkString& colourText, ObjectCollector* collector,
                                          JTCacheHelper* cache);
    // "texture:" and the image's allocation index; empty for null.
    static UTF8String TextureId(JtkTexImage* image);
    // Makes the JTTexture of image (writing its image file) unless the collector holds its id
    // already; its id.
    static UTF8String CreateTexture(JtkTexImage* image, JTCacheHelper* cache,
                                    ObjectCollector* collector);
};

} // namespace ZYL
