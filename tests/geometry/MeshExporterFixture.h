// Shared pieces of the mesh exporter suites: a started toolkit, meshes built in a few lines, and
// the polygons of a polygon set read back.
#pragma once

#include "geometry/JTUtilMeshExporter.h"
#include "platform/host/ParasolidBridgeRenderStyleCache.h"
#include "platform/host/memory/MemoryPolygonMesh.h"
#include "platform/jtk/JtkCADExporter.h"
#include "platform/jtk/JtkEntityFactory.h"
#include "tests/support/StartedToolkitTest.h"

#include <algorithm>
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

// Reading a written image back: the corners of a shape's triangles, with their normals and
// colours (zero where the set has none), and the triangles' vector area.
using Vertex = std::array<float, 9>; // position, normal, colour
using Triangle = std::array<Vertex, 3>;

inline Vertex VertexOf(const JtkShapeSet& s, size_t i)
{
    Vertex v{};
    for (size_t k = 0; k < 3; ++k)
    {
        v[k] = s.vertices[3 * i + k];
        v[3 + k] = s.normals.size() > 3 * i + k ? s.normals[3 * i + k] : 0.0f;
        v[6 + k] = s.colours.size() > 3 * i + k ? s.colours[3 * i + k] : 0.0f;
    }
    return v;
}

// The triangles of a shape's sets, with their winding kept and smallest vertex first, sorted.
inline std::vector<Triangle> Triangles(const JtkShape& shape)
{
    std::vector<Triangle> out;
    for (const JtkShapeSet& s : shape.sets())
    {
        const size_t n = s.vertices.size() / 3;
        for (size_t j = 0; j + 2 < n; ++j)
        {
            Triangle t;
            if (shape.typeID() == JtkEntity::kTriStripSet)
            {
                const bool odd = j % 2 == 1;
                t = {VertexOf(s, odd ? j + 1 : j), VertexOf(s, odd ? j : j + 1),
                     VertexOf(s, j + 2)};
            }
            else
            {
                t = {VertexOf(s, 0), VertexOf(s, j + 1), VertexOf(s, j + 2)};
            }
            std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
            out.push_back(t);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The distinct corners of a triangle list, sorted.
inline std::vector<Vertex> Corners(const std::vector<Triangle>& triangles)
{
    std::vector<Vertex> out;
    for (const Triangle& t : triangles)
        out.insert(out.end(), t.begin(), t.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The sum of the triangles' area vectors (half the cross product of two edges).
inline std::array<double, 3> VectorArea(const std::vector<Triangle>& triangles)
{
    std::array<double, 3> sum{0, 0, 0};
    for (const Triangle& t : triangles)
    {
        const double ax = t[1][0] - t[0][0], ay = t[1][1] - t[0][1], az = t[1][2] - t[0][2];
        const double bx = t[2][0] - t[0][0], by = t[2][1] - t[0][1], bz = t[2][2] - t[0][2];
        sum[0] += 0.5 * (ay * bz - az * by);
        sum[1] += 0.5 * (az * bx - ax * bz);
        sum[2] += 0.5 * (ax * by - ay * bx);
    }
    return sum;
}
