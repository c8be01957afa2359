/*
 * Answers host queries about a primitive by reading the toolkit shape anew each time. Both queries
 * first cast the held entity to JtkPrimShape and give up quietly if that fails.
 * ExtensionDataByTypeId packs the type name, bindings, sets and LOD index into one record, while
 * Styles derives a style id from the material and registers the style as it goes.
 */
#include "import/JTPrimShape.h"

#include "appearance/JTUtilUtility.h"
#include "platform/host/JTPrimData.h"
#include "platform/jtk/JtkPrimShape.h"

namespace ZYL
{

const UTF8String kPrimExtensionTypeId("236E1DB2-08BE-48F6-8292-A8D08955DF23");

namespace
{

// The entity as the primitive-shape kind the toolkit reads it through, or null.
const JtkPrimShape* AsPrimShape(const JtkEntity* entity)
{
    // A null entity also gives null, so callers need only one test.
    return dynamic_cast<const JtkPrimShape*>(entity);
}

} // namespace

JTPrimShape::JTPrimShape(const UTF8String& id, const UTF16String& label, JtkEntity* primShape,
                         size_t primLodIndex, JTCacheHelper* cache, ObjectCollector* collector)
    : m_id(id), m_label(label), m_primShape(primShape), m_primLodIndex(primLodIndex),
      m_cache(cache), m_collector(collector)
{
}

JTPrimShape::~JTPrimShape() = default;

IsValueSpecifiedEnum JTPrimShape::ExtensionDataByTypeId(const UTF8String& typeId,
                                                        ExtensionDataContent& content) const
{
    if (typeId != kPrimExtensionTypeId)
        return eValueNotSpecified;
    const JtkPrimShape* shape = AsPrimShape(m_primShape.get());
    if (shape == nullptr)
        return eValueNotSpecified;

    JTPrimExtensionData::JTPrimData data;
    data.SetTypeIdName(JTUtilUtility::JtkToAString(shape->typeIDName()));
    JtkPrimShape::Binding first = 0;
    JtkPrimShape::Binding second = 0;
    shape->getBindings(first, second);
    data.SetBindings(first, second);
    for (int s = 0; s < shape->numSets(); ++s)
    {
        // Declared inside the loop so that each set starts from null and zero, and nothing
        // released in the previous turn can be seen again.
        float* a = nullptr;
        float* b = nullptr;
        float* c = nullptr;
        int aCount = 0;
        int bCount = 0;
        int cCount = 0;
        shape->getSet(s, a, aCount, b, bCount, c, cCount);
        // A list the toolkit left null is passed with count 0, whatever count came back with it.
        data.AddSet(a, a != nullptr ? aCount : 0, b, b != nullptr ? bCount : 0, c,
                    c != nullptr ? cCount : 0);
        // The three arrays belong to this loop after getSet and are released with the toolkit's
        // own deleter, once AddSet is done with them.
        JTUtilUtility::JtDelete(a);
        JTUtilUtility::JtDelete(b);
        JTUtilUtility::JtDelete(c);
    }
    data.SetPrimLODIndex(m_primLodIndex);
    // Assigned last, so the not specified exits above leave the caller's content unchanged.
    content = data.AsExtensionDataContent();
    return eValueSpecified;
}

IdSet JTPrimShape::Styles() const
{
    IdSet styles;
    const JtkPrimShape* shape = AsPrimShape(m_primShape.get());
    if (shape == nullptr)
        return styles;
    JtkMaterial* material = nullptr;
    if (shape->getMaterial(material) == 0 || material == nullptr)
        return styles;
    const UTF8String styleId = JTUtilUtility::GetStyleIdFromMaterial(material, UTF8String());
    if (styleId.IsEmpty())
        return styles;
    // Although const, this query can change the collector and cache: the style is registered
    // before its id is returned.
    JTUtilUtility::AddStyle(styleId, material, m_cache, m_collector, UTF8String());
    styles.AddWithUniquenessCheck(styleId);
    return styles;
}

} // namespace ZYL
