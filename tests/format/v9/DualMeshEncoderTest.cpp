#include "platform/jtk/format/v9/DualMeshEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <tuple>

namespace jt
{
namespace v9
{
namespace
{

// A triangle soup under construction: coordinates are just indices here.
struct Soup
{
    int32_t vertices = 0;
    std::vector<std::array<int32_t, 3>> triangles;

    void add(int32_t a, int32_t b, int32_t c) { triangles.push_back({a, b, c}); }
    // Appends other with its vertices renumbered after ours: a second component.
    void append(const Soup& other)
    {
        for (const auto& t : other.triangles)
            add(t[0] + vertices, t[1] + vertices, t[2] + vertices);
        vertices += other.vertices;
    }
};

// An n x m grid of quads, two triangles each, consistently wound; wrapping both ways closes it
// into a torus.
Soup Grid(int n, int m, bool torus)
{
    Soup s;
    const int cols = torus ? n : n + 1;
    const int rows = torus ? m : m + 1;
    s.vertices = cols * rows;
    auto at = [&](int i, int j) { return (j % rows) * cols + (i % cols); };
    for (int j = 0; j < m; ++j)
    {
        for (int i = 0; i < n; ++i)
        {
            s.add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            s.add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return s;
}

Soup Tetrahedron()
{
    Soup s;
    s.vertices = 4;
    s.add(0, 2, 1);
    s.add(0, 1, 3);
    s.add(1, 2, 3);
    s.add(2, 0, 3);
    return s;
}

// A cone of k triangles around an apex; closed adds the base fan so it becomes a closed
// surface.
Soup Cone(int k, bool closed)
{
    Soup s;
    s.vertices = k + 2; // apex 0, rim 1..k, base centre k + 1
    for (int i = 0; i < k; ++i)
    {
        s.add(0, 1 + i, 1 + (i + 1) % k);
        if (closed)
            s.add(k + 1, 1 + (i + 1) % k, 1 + i);
    }
    return s;
}

enum class Records
{
    None,    // every corner -1
    Smooth,  // one record per vertex
    Creased, // per corner one of a few records of its vertex, so wedges split and recur
};

DualMesh ToMesh(const Soup& s, Records records, std::mt19937& rng, int groups)
{
    DualMesh mesh;
    mesh.faceCount = s.vertices;
    std::uniform_int_distribution<int> wedge(0, 2);
    std::uniform_int_distribution<int> group(0, std::max(0, groups - 1));
    for (const auto& t : s.triangles)
    {
        for (int k = 0; k < 3; ++k)
        {
            mesh.cornerCoordinates.push_back(t[static_cast<size_t>(k)]);
            const int32_t v = t[static_cast<size_t>(k)];
            mesh.cornerRecords.push_back(records == Records::None     ? -1
                                         : records == Records::Smooth ? v
                                                                      : 3 * v + wedge(rng));
        }
        mesh.triangleGroups.push_back(group(rng));
    }
    mesh.attributeCount = 3 * s.vertices;
    return mesh;
}

// A triangle as (coordinate, record) corners plus its group, turned to start at its least
// corner so that the same triangle compares equal whichever corner a decoder starts at.
using Corner = std::pair<int32_t, int32_t>;
using Triangle = std::tuple<std::array<Corner, 3>, int32_t>;

Triangle Canonical(std::array<Corner, 3> c, int32_t group)
{
    std::array<Corner, 3> best = c;
    for (int r = 1; r < 3; ++r)
    {
        std::rotate(c.begin(), c.begin() + 1, c.end());
        best = std::min(best, c);
    }
    return {best, group};
}

std::vector<Triangle> InputTriangles(const DualMesh& m)
{
    std::vector<Triangle> out;
    for (size_t t = 0; t < m.triangleGroups.size(); ++t)
    {
        std::array<Corner, 3> c;
        for (size_t k = 0; k < 3; ++k)
            c[k] = {m.cornerCoordinates[3 * t + k], m.cornerRecords[3 * t + k]};
        out.push_back(Canonical(c, m.triangleGroups[t]));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The decoded triangles with their coordinates and records mapped back to the input's.
std::vector<Triangle> DecodedTriangles(const DualMesh& d, const DualMeshOrder& order)
{
    std::vector<Triangle> out;
    for (size_t t = 0; t < d.triangleGroups.size(); ++t)
    {
        std::array<Corner, 3> c;
        for (size_t k = 0; k < 3; ++k)
        {
            const int32_t coordinate = d.cornerCoordinates[3 * t + k];
            const int32_t record = d.cornerRecords[3 * t + k];
            c[k] = {order.coordinates.at(static_cast<size_t>(coordinate)),
                    record < 0 ? -1 : order.records.at(static_cast<size_t>(record))};
        }
        out.push_back(Canonical(c, d.triangleGroups[t]));
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct RoundTrip
{
    bool ok = false;
    TopologyStreams streams;
    DualMeshOrder order;
    DualMesh decoded;
};

// Encodes, decodes, and expects the decoded triangles to be the input's.
RoundTrip ExpectRoundTrip(const DualMesh& mesh, const std::string& what,
                          const DualMeshEncodeOptions& options = {})
{
    RoundTrip r;
    std::string error;
    if (!EncodeDualMesh(mesh, r.streams, r.order, error, options))
    {
        ADD_FAILURE() << what << ": encoding failed: " << error;
        return r;
    }
    if (!DecodeDualMesh(r.streams, r.decoded, error))
    {
        ADD_FAILURE() << what << ": decoding failed: " << error;
        return r;
    }
    EXPECT_EQ(static_cast<size_t>(r.decoded.faceCount), r.order.coordinates.size()) << what;
    EXPECT_EQ(static_cast<size_t>(r.decoded.attributeCount), r.order.records.size()) << what;
    const bool same = DecodedTriangles(r.decoded, r.order) == InputTriangles(mesh);
    EXPECT_TRUE(same) << what << ": decoded triangles differ from the input";
    r.ok = same;
    return r;
}

size_t Covers(const TopologyStreams& s)
{
    return static_cast<size_t>(std::count(s.vertexFlags.begin(), s.vertexFlags.end(), 1));
}

TEST(DualMeshEncoder, ClosedManifoldSharesEveryVertexAndNeedsNoCover)
{
    std::mt19937 rng(1);
    const struct
    {
        const char* name;
        Soup soup;
    } cases[] = {{"tetrahedron", Tetrahedron()},
                 {"torus 7x5", Grid(7, 5, true)},
                 {"closed cone of 9", Cone(9, true)}};
    for (const auto& c : cases)
    {
        const DualMesh mesh = ToMesh(c.soup, Records::Smooth, rng, 1);
        const RoundTrip r = ExpectRoundTrip(mesh, c.name);
        EXPECT_EQ(r.order.coordinates.size(), static_cast<size_t>(c.soup.vertices)) << c.name;
        EXPECT_EQ(r.order.records.size(), static_cast<size_t>(c.soup.vertices)) << c.name;
        EXPECT_EQ(Covers(r.streams), 0u) << c.name;
    }
}

TEST(DualMeshEncoder, OpenMeshesGetOneCoverPerBoundaryLoop)
{
    std::mt19937 rng(2);
    // A torus with one quad taken out has one hole; a sheet one rim; two sheets two.
    Soup holed = Grid(6, 6, true);
    holed.triangles.erase(holed.triangles.begin() + 14, holed.triangles.begin() + 16);
    Soup triangle;
    triangle.vertices = 3;
    triangle.add(0, 1, 2);
    Soup twoSheets = Grid(3, 2, false);
    twoSheets.append(Grid(2, 4, false));
    const struct
    {
        const char* name;
        Soup soup;
        size_t covers;
    } cases[] = {{"one triangle", triangle, 1},
                 {"sheet 5x4", Grid(5, 4, false), 1},
                 {"torus with a hole", holed, 1},
                 {"two sheets", twoSheets, 2},
                 // a rim of 80 edges is closed by a strip of cover triangles
                 {"sheet 30x10", Grid(30, 10, false), 78}};
    for (const auto& c : cases)
    {
        const DualMesh mesh = ToMesh(c.soup, Records::Smooth, rng, 3);
        const RoundTrip r = ExpectRoundTrip(mesh, c.name);
        EXPECT_EQ(r.order.coordinates.size(), static_cast<size_t>(c.soup.vertices)) << c.name;
        EXPECT_EQ(Covers(r.streams), c.covers) << c.name;
        for (size_t v = 0; v < r.streams.vertexFlags.size(); ++v)
            EXPECT_EQ(r.streams.vertexFlags[v] != 0, r.streams.vertexGroups[v] < 0) << c.name;
    }
}

TEST(DualMeshEncoder, NonManifoldInputIsSplitIntoManifoldPieces)
{
    std::mt19937 rng(3);
    // Three triangles on one edge: two pair up, the third keeps its own copies of the edge's
    // ends.
    Soup fin;
    fin.vertices = 5;
    fin.add(0, 1, 2);
    fin.add(1, 0, 3);
    fin.add(0, 1, 4);
    // Two cones meeting at their apex: the apex is two vertices to the topology.
    Soup bowtie = Cone(5, false);
    Soup second = Cone(4, false);
    for (auto& t : second.triangles)
        for (int32_t& v : t)
            v = v == 0 ? 0 : v + bowtie.vertices;
    bowtie.triangles.insert(bowtie.triangles.end(), second.triangles.begin(),
                            second.triangles.end());
    bowtie.vertices += second.vertices;
    // The same triangle twice, a triangle with a repeated corner and one flipped against its
    // neighbours.
    Soup odd = Grid(3, 3, false);
    odd.add(odd.triangles[4][0], odd.triangles[4][1], odd.triangles[4][2]);
    odd.add(2, 2, 7);
    std::swap(odd.triangles[9][1], odd.triangles[9][2]);
    const struct
    {
        const char* name;
        Soup soup;
        size_t coordinates;
    } cases[] = {{"fin", fin, 7}, {"bowtie", bowtie, 11}, {"odd grid", odd, 0}};
    for (const auto& c : cases)
    {
        for (Records records : {Records::Smooth, Records::Creased})
        {
            const DualMesh mesh = ToMesh(c.soup, records, rng, 2);
            const RoundTrip r = ExpectRoundTrip(mesh, c.name);
            if (c.coordinates != 0)
            {
                EXPECT_EQ(r.order.coordinates.size(), c.coordinates) << c.name;
            }
        }
    }
}

TEST(DualMeshEncoder, OneComponentPerTriangleRoundTrips)
{
    std::mt19937 rng(4);
    const DualMesh mesh = ToMesh(Grid(4, 3, false), Records::Creased, rng, 2);
    DualMeshEncodeOptions options;
    options.oneComponentPerTriangle = true;
    const RoundTrip r = ExpectRoundTrip(mesh, "grid", options);
    EXPECT_EQ(r.order.coordinates.size(), mesh.cornerCoordinates.size());
    EXPECT_EQ(Covers(r.streams), mesh.triangleGroups.size());
}

TEST(DualMeshEncoder, HighDegreeVerticesAndWideMasks)
{
    std::mt19937 rng(5);
    // Degrees 40 (context-7 masks across the 30-bit parts), 100 (high-degree words) and 300
    // (beyond what is shared: encoded triangle by triangle).
    for (int k : {40, 100, 300})
    {
        const DualMesh mesh = ToMesh(Cone(k, true), Records::Creased, rng, 1);
        const RoundTrip r = ExpectRoundTrip(mesh, "cone of " + std::to_string(k));
        if (k == 100)
        {
            EXPECT_FALSE(r.streams.highDegreeMasks.empty());
        }
        if (k == 40)
        {
            EXPECT_FALSE(r.streams.mask7Bits30To59.empty());
        }
    }
}

TEST(DualMeshEncoder, RefusesWhatCannotBeEncoded)
{
    DualMesh mesh;
    mesh.faceCount = 3;
    mesh.cornerCoordinates = {0, 1, 3};
    mesh.cornerRecords = {0, 0, 0};
    mesh.triangleGroups = {0};
    TopologyStreams s;
    DualMeshOrder order;
    std::string error;
    EXPECT_FALSE(EncodeDualMesh(mesh, s, order, error));
    EXPECT_NE(error.find("coordinate 3"), std::string::npos) << error;
    mesh.cornerCoordinates = {0, 1, 2};
    mesh.triangleGroups = {-1};
    EXPECT_FALSE(EncodeDualMesh(mesh, s, order, error));
    mesh.triangleGroups = {0, 0};
    EXPECT_FALSE(EncodeDualMesh(mesh, s, order, error));
}

// Thousands of small random meshes of every kind above, mixed: each must come back exactly.
TEST(DualMeshEncoder, RandomMeshesRoundTrip)
{
    std::mt19937 rng(20261225);
    int failures = 0;
    for (int round = 0; round < 3000 && failures < 5; ++round)
    {
        std::uniform_int_distribution<int> pick(0, 5);
        std::uniform_int_distribution<int> size(1, 7);
        Soup soup;
        const int parts = 1 + round % 3;
        for (int p = 0; p < parts; ++p)
        {
            switch (pick(rng))
            {
            case 0:
                soup.append(Grid(size(rng), size(rng), false));
                break;
            case 1:
                soup.append(Grid(2 + size(rng), 2 + size(rng), true));
                break;
            case 2:
                soup.append(Cone(2 + size(rng), round % 2 == 0));
                break;
            case 3:
                soup.append(Tetrahedron());
                break;
            case 4:
            {
                // a random soup over few vertices: edges met many times, in both directions
                Soup r;
                r.vertices = 3 + size(rng);
                std::uniform_int_distribution<int> v(0, r.vertices - 1);
                for (int t = size(rng) * 2; t > 0; --t)
                    r.add(v(rng), v(rng), v(rng));
                soup.append(r);
                break;
            }
            default:
                soup.append(Cone(3 + size(rng), true));
                break;
            }
        }
        // Holes, duplicates, flips and degenerate triangles at random.
        std::uniform_int_distribution<int> coin(0, 9);
        for (size_t t = 0; t < soup.triangles.size(); ++t)
        {
            const int c = coin(rng);
            if (c == 0 && soup.triangles.size() > 1)
                soup.triangles.erase(soup.triangles.begin() + static_cast<long>(t));
            else if (c == 1)
                soup.triangles.push_back(soup.triangles[t]);
            else if (c == 2)
                std::swap(soup.triangles[t][0], soup.triangles[t][1]);
        }
        if (coin(rng) == 0)
            soup.add(0, 0, soup.vertices - 1);
        const Records records = static_cast<Records>(round % 3);
        const DualMesh mesh = ToMesh(soup, records, rng, 1 + round % 4);
        if (!ExpectRoundTrip(mesh, "random mesh " + std::to_string(round)).ok)
            ++failures;
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace v9
} // namespace jt
