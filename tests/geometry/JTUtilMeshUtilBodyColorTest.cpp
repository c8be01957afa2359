// JTUtilMeshUtil::QueryBodyColor: the style of a mesh as a whole.
#include "import/JTUtilMeshUtil.h"

#include "MeshExporterFixture.h"
#include "platform/host/HostSwitchboard.h"

#include <gtest/gtest.h>

using ZYL::IdSet;
using ZYL::IdSetSet;
using ZYL::JTUtilMeshUtil;
using ZYL::MemoryPolygonMesh;

namespace
{

// Uniqueness checking can be left out because the set starts empty and takes a single id.
IdSet One(const char* id)
{
    IdSet set;
    set.AddWithoutUniquenessCheck(id);
    return set;
}

TEST_F(MeshExporterTest, BodyColourOfMeshes)
{
    // Position in this list is what a polygon's style index refers to, so index 0 means "first"
    // and index 1 means "second".
    IdSetSet twoSets;
    twoSets.AddWithoutUniquenessCheck(One("first"));
    twoSets.AddWithoutUniquenessCheck(One("second"));

    // "own" is expected where the polygons give no common answer: indices differ, one is absent,
    // or no style sets exist. A uniform mesh takes entry 0 whatever the shared index is, so {1, 1}
    // still expects "first".
    const struct
    {
        const char* what;
        bool polygonStyles;
        std::vector<int> indices; // per polygon; -1 none
        bool polygons;
        const char* expected;
    } cases[] = {
        {"all polygons share index 1: entry 0 all the same", true, {1, 1}, true, "first"},
        {"all polygons share index 0", true, {0, 0}, true, "first"},
        {"two indices: the mesh's own styles", true, {0, 1}, true, "own"},
        {"one polygon without an index", true, {0, -1}, true, "own"},
        {"no style sets given", false, {0, 0}, true, "own"},
        {"no polygons: uniform", true, {}, false, "first"},
        {"no polygons and no style sets", false, {}, false, "own"},
    };
    for (const auto& c : cases)
    {
        // A new mesh per case keeps styles and indices of one row out of the next.
        MemoryPolygonMesh& mesh = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0});
        mesh.AddStyle("own");
        if (c.polygons)
            mesh.AddPolygon({0, 1, 2}).AddPolygon({0, 2, 1});
        if (c.polygonStyles)
            mesh.SetPolygonStyles(twoSets);
        for (size_t q = 0; q < c.indices.size(); ++q)
        {
            // An entry of -1 makes no call at all, so {0, -1} gives polygon 0 the index 0 and
            // leaves polygon 1 without one.
            if (c.indices[q] >= 0)
                mesh.SetPolygonStyleIndex(static_cast<unsigned>(q), c.indices[q]);
        }
        EXPECT_EQ(JTUtilMeshUtil::QueryBodyColor(&mesh), One(c.expected)) << c.what;
    }
    EXPECT_TRUE(JTUtilMeshUtil::QueryBodyColor(nullptr).IsEmpty());
}

TEST_F(MeshExporterTest, AnEmptyStyleSetFallsBackToTheMeshStyles)
{
    // The list has an entry, so index 0 is valid, but the entry holds no ids and therefore gives
    // no body colour.
    IdSetSet emptyFirst;
    emptyFirst.AddWithoutUniquenessCheck(IdSet());
    MemoryPolygonMesh& mesh = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0});
    mesh.AddStyle("own")
        .AddPolygon({0, 1, 2})
        .SetPolygonStyles(emptyFirst)
        .SetPolygonStyleIndex(0, 0);
    EXPECT_EQ(JTUtilMeshUtil::QueryBodyColor(&mesh), One("own"));

    // A style-set answer the host does not specify is not read.
    MemoryPolygonMesh& refused = Mesh({0, 0, 0, 1, 0, 0, 0, 1, 0});
    IdSetSet sets;
    sets.AddWithoutUniquenessCheck(One("set"));
    refused.AddStyle("own").AddPolygon({0, 1, 2}).SetPolygonStyles(sets).SetPolygonStyleIndex(0, 0);
    // The switch names the method and this mesh's id. Sets and index are in place, so without it
    // the answer would be "set".
    ZYL::HostSwitchboard::ForceNotSpecified("IPolygonMesh::PolygonStyles", refused.Id());
    EXPECT_EQ(JTUtilMeshUtil::QueryBodyColor(&refused), One("own"));
}

} // namespace
