// Shared pieces of the mesh exporter suites: a started toolkit, meshes built in a few lines, and
// the polygons of a polygon set read back.
#pragma once

#include "geometry/JTUtilMeshExporter.h"
#include "platform/host/ParasolidBridgeRenderStyleCache.h"
#include "platform/host/memory/MemoryPolygonMesh.h"
#include "platform/jtk/JtkCADExporter.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "tests/support/StartedToolkitTest.h"

#include <array>
#include <memory>
#include <vector>

class MeshExporterTest : public StartedToolkitTest
{
protected:
    // A mesh with the given flat x, y, z vertices.
    ZYL::MemoryPolygonMesh& Mesh(const std::vector<double>& xyz)
    {
        meshes_.push_back(
            std::make_unique<ZYL::MemoryPolygonMesh>("mesh" + std::to_string(meshes_.size())));
        meshes_.back()->SetVertices(xyz);
        return *meshes_.back();
    }
    // A unit square in z = 0 (vertices 0-3) and a triangle above it (4-6).
    ZYL::MemoryPolygonMesh& SquareAndTriangle()
    {
        return Mesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1})
            .AddPolygon({0, 1, 2, 3})
            .AddPolygon({4, 5, 6});
    }

    // Exports mesh to a polygon set (kept for the rest of the test).
    JtkPolygonSet* Export(ZYL::MemoryPolygonMesh& mesh, bool scale = false,
                          const ZYL::ParasolidBridgeRenderStyleCache* cache = nullptr)
    {
        ZYL::JTUtilMeshExporter exporter(&mesh, scale, cache, nullptr);
        // Whatever the pointer held is overwritten, and not released.
        JtkEntityPtr<JtkPolygonSet> earlier = JtkEntityFactory::createPolygonSet(0, 0, 0);
        JtkPolygonSet* set = earlier.get();
        EXPECT_TRUE(exporter.Export(set));
        EXPECT_NE(set, earlier.get());
        EXPECT_EQ(earlier->refCount(), 1);
        kept_.emplace_back(set);
        return set;
    }

    static std::array<int, 3> Bindings(const JtkShape& shape)
    {
        std::array<int, 3> b{};
        shape.getBindings(b[0], b[1], b[2]);
        return b;
    }

private:
    std::vector<std::unique_ptr<ZYL::MemoryPolygonMesh>> meshes_;
    std::vector<JtkEntityPtr<JtkPolygonSet>> kept_;
};
