/*
 * Presents a toolkit shape as a group of curves, one for each of its sets. All the work happens in
 * the constructor: the style is read first, then the curves are made and passed to the collector,
 * while this object keeps only their child ids. A shape without a usable material still gets its
 * curves, because ReadStyle merely returns early.
 */
#include "import/JTGeometricSet.h"

#include "appearance/JTUtilUtility.h"
#include "import/JTCurve.h"
#include "import/JTShapeSetData.h"
#include "platform/host/GeneralException.h"
#include "platform/host/NumericConverter.h"
#include "platform/host/ObjectCollector.h"
#include "session/JTUtilObjectIdUtility.h"

namespace ZYL
{

JTGeometricSet::JTGeometricSet(const UTF8String& id, const UTF16String& label, JtkShape* shape,
                               JTCacheHelper* cache, ObjectCollector* collector)
    : m_id(id), m_label(label), m_shape(shape), m_cache(cache), m_collector(collector)
{
    // A null shape leaves an empty group: no styles, no children and a ChildCount of 0.
    if (!m_shape)
        return;
    ReadStyle();
    MakeCurves();
}

JTGeometricSet::~JTGeometricSet() = default;

void JTGeometricSet::ReadStyle()
{
    // The texture comes before the material because its id is an input to the style id. It stays
    // empty when the shape has no image.
    UTF8String textureId;
    JtkTexImage* image = nullptr;
    m_shape->getTexImage(image);
    if (image != nullptr)
        textureId = JTUtilUtility::CreateTexture(image, m_cache, m_collector);

    JtkMaterial* material = nullptr;
    // A return of 0 is treated as no material, as is a null pointer, and the group then has no
    // style.
    if (m_shape->getMaterial(material) == 0 || material == nullptr)
        return;
    const UTF8String styleId = JTUtilUtility::GetStyleIdFromMaterial(material, textureId);
    if (styleId.IsEmpty())
        return;
    m_styles.AddWithUniquenessCheck(styleId);
    JTUtilUtility::AddStyle(styleId, material, m_cache, m_collector, textureId);
}

void JTGeometricSet::MakeCurves()
{
    const size_t count = ChildCount();
    for (size_t s = 0; s < count; ++s)
    {
        JTShapeSetData set(*m_shape, NumericConverter::SizeToInt(s));
        set.ReleaseAllButVertices();
        const int points = set.VertexCount();
        auto polyline = std::make_unique<PolylineRecord>();
        // The array moves from the set's data to the record, so it outlives set, which ends with
        // this iteration. JTCurve later gives it back to the toolkit.
        polyline->vertices = set.TakeVertices();
        polyline->count = points;
        auto curve =
            std::make_unique<JTCurve>(polyline.release(), JTUtilObjectIdUtility::NewObjectId(),
                                      UTF16String("LineStrip_Polyline"));
        // The child id is made while curve still points to the object, since release() below
        // leaves it null. Ids are appended in set order, so child index s belongs to set s.
        m_children.push_back(GeometricSetChildId::Create(curve.get()));
        if (m_collector != nullptr)
            m_collector->AddObject(curve.release());
    }
}

size_t JTGeometricSet::ChildCount() const
{
    if (!m_shape)
        return 0;
    return NumericConverter::IntToSize(m_shape->numSets());
}

GeometricSetChildId JTGeometricSet::ChildIdAt(size_t index) const
{
    // The shape is asked again for the count; a child that was never made is refused too.
    if (index >= ChildCount() || index >= m_children.size())
        throw GeneralException("Invalid index for child of Alias group node.");
    return m_children[index];
}

IsValueSpecifiedEnum JTGeometricSet::LengthUnit(UnitTypeEnum& unit) const
{
    unit = m_lengthUnit;
    return eValueSpecified;
}

IsValueSpecifiedEnum JTGeometricSet::DisplayAngleUnit(UnitTypeEnum& unit) const
{
    unit = m_angleUnit;
    return eValueSpecified;
}

IsValueSpecifiedEnum JTGeometricSet::DisplayLengthUnit(UnitTypeEnum& unit) const
{
    // There is no separate display length unit: both queries answer from m_lengthUnit.
    return LengthUnit(unit);
}

} // namespace ZYL
