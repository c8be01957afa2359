// JTPrimShape: a host extension geometry standing for one JT primitive shape (a box, cylinder,
// sphere... given by parameters).
//
// It copies nothing at construction: its styles and its extension record (JTPrimData, under
// kPrimExtensionTypeId) are read from the toolkit primitive shape at every query. It therefore
// holds a toolkit reference on the primitive shape, so the shape stays valid while the object
// is queried; copies take their own.
#pragma once

#include "platform/host/IExtensionGeometry.h"
#include "platform/jtk/JtkEntityPtr.h"

#include <cstddef>

namespace ZYL
{

class JTCacheHelper;
class ObjectCollector;

// The extension type id of the primitive-shape record.
extern const UTF8String kPrimExtensionTypeId;

class JTPrimShape : public IExtensionGeometry
{
public:
    JTPrimShape(const UTF8String& id, const UTF16String& label, JtkEntity* primShape,
                size_t primLodIndex, JTCacheHelper* cache, ObjectCollector* collector);
    JTPrimShape(const JTPrimShape&) = default;
    JTPrimShape& operator=(const JTPrimShape&) = default;
    ~JTPrimShape() override;

    UTF8String Id() const override { return m_id; }
    UTF16String Label() const override { return m_label; }
    // The primitive's JTPrimData record under kPrimExtensionTypeId; any other type id answers
    // not specified and leaves content alone.
    IsValueSpecifiedEnum ExtensionDataByTypeId(const UTF8String& typeId,
                                               ExtensionDataContent& content) const override;
    double LinearTolerance() const override { return -1.0; }
    double AngularTolerance() const override { return -1.0; }
    double ParametricTolerance() const override { return -1.0; }
    // The style of the primitive's material (made in the collector when absent), or none.
    IdSet Styles() const override;
    size_t ChildCount() const override { return 0; }
    ExtensionGeometryChildId ChildIdAt(size_t) const override
    {
        return ExtensionGeometryChildId::Create(nullptr);
    }

private:
    UTF8String m_id;
    UTF16String m_label;
    JtkEntityPtr<JtkEntity> m_primShape;
    size_t m_primLodIndex;
    JTCacheHelper* m_cache;
    ObjectCollector* m_collector;
};

} // namespace ZYL
