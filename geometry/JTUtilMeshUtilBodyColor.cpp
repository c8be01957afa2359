// JTUtilMeshUtil::QueryBodyColor, kept apart from the import operations of the same class.
#include "import/JTUtilMeshUtil.h"

#include "platform/host/IPolygonMesh.h"

namespace ZYL
{

namespace
{

// Whether every polygon names the same style set (the test stops at the first that does not).
bool AllPolygonsShareOneStyle(const IPolygonMesh& mesh, unsigned long count)
{
    unsigned first = 0;
    for (unsigned long q = 0; q < count; ++q)
    {
        unsigned index = 0;
        if (mesh.PolygonStyleIndex(static_cast<int>(q), index) != eValueSpecified)
            return false;
        if (q == 0)
            first = index;
        else if (index != first)
            return false;
    }
    return true;
}

} // namespace

IdSet JTUtilMeshUtil::QueryBodyColor(IPolygonMesh* mesh)
{
    IdSet result;
    if (mesh == nullptr)
        return result;
    const unsigned long count = mesh->PolygonCount();
    IdSetSet styles;
    const bool specified = mesh->PolygonStyles(styles) == eValueSpecified;
    const bool uniform = count == 0 || (specified && AllPolygonsShareOneStyle(*mesh, count));
    // A uniform mesh lists its one style set first (imported meshes keep their distinct sets in
    // order of first use), so entry 0 is taken whatever the common index is.
    if (uniform && specified && !styles.IsEmpty())
        result = styles[0];
    if (result.IsEmpty())
        result = mesh->Styles();
    return result;
}

} // namespace ZYL
