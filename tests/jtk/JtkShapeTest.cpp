#include "platform/jtk/JtkEntityPtr.h"

#include "JtkTestFixture.h"

namespace
{

using JtkShapeTest = JtkTest;
using F = JtkEntityFactory;

struct SetArrays
{
    float* v = nullptr;
    float* n = nullptr;
    float* c = nullptr;
    float* t = nullptr;
    int nv = -1, nn = -1, nc = -1, nt = -1;
    int result = -1;

    SetArrays(const JtkShape& shape, int index)
    {
        result = shape.getSet(index, v, nv, n, nn, c, nc, t, nt);
    }
    ~SetArrays()
    {
        for (float* p : {v, n, c, t})
            JtkEntityFactory::deleteMemory(p);
    }
};

TEST_F(JtkShapeTest, AddPolygonCopiesItsArraysAndGetSetHandsOutFreshCopies)
{
    JtkEntityPtr<JtkPolygonSet> set(F::createPolygonSet(1, 1, 0));
    float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    float colours[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(set->addPolygon(positions, 3, normals, 3, colours, 3, nullptr, 0, 0), 1);
    positions[0] = 42; // the toolkit kept its own copy
    ASSERT_EQ(set->addPolygon(positions, 3, normals, 3, nullptr, 0, nullptr, 0, 0), 1);

    int nb, cb, tb;
    set->getBindings(nb, cb, tb);
    EXPECT_EQ((std::array<int, 3>{nb, cb, tb}), (std::array<int, 3>{1, 1, 0}));
    ASSERT_EQ(set->numSets(), 2);

    const size_t before = JtkTesting::outstandingBuffers();
    {
        SetArrays first(*set, 0);
        EXPECT_EQ(first.result, 1);
        EXPECT_EQ(first.nv, 3);
        EXPECT_EQ(first.nn, 3);
        EXPECT_EQ(first.nc, 3);
        EXPECT_EQ(first.nt, 0);
        EXPECT_EQ(first.v[0], 0);
        EXPECT_EQ(first.c[4], 1);
        EXPECT_EQ(first.t, nullptr);
        EXPECT_EQ(JtkTesting::outstandingBuffers(), before + 3);

        SetArrays second(*set, 1);
        EXPECT_EQ(second.v[0], 42);
        EXPECT_EQ(second.nc, 0);
        EXPECT_EQ(second.c, nullptr);
    }
    EXPECT_EQ(JtkTesting::outstandingBuffers(), before);

    SetArrays outOfRange(*set, 2);
    EXPECT_EQ(outOfRange.result, 0);
    EXPECT_EQ(outOfRange.v, nullptr);
    EXPECT_EQ(outOfRange.nv, 0);
}

// A scene packed from a shape reads the shape's own arrays; a set added afterwards must neither
// show in that scene nor move the arrays under it, and the shape must keep every set.
TEST_F(JtkShapeTest, APackedSceneKeepsTheSetsItWasGivenWhileTheShapeGrows)
{
    JtkEntityPtr<JtkPolygonSet> set(F::createPolygonSet(1, 0, 0));
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    ASSERT_EQ(set->addPolygon(positions, 3, normals, 3, nullptr, 0, nullptr, 0, 0), 1);
    jt::PackedSets packed;
    set->packInto(packed);
    const float* held = packed.vertices.data();
    const float moved[9] = {5, 5, 5, 6, 5, 5, 5, 6, 5};
    // Enough sets that the shape's stores would have to grow (and move) many times.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(set->addPolygon(moved, 3, normals, 3, nullptr, 0, nullptr, 0, 0), 1);

    ASSERT_EQ(packed.starts.size(), 1u);
    ASSERT_EQ(packed.vertices.size(), 9u);
    EXPECT_EQ(packed.vertices.data(), held);
    EXPECT_EQ(std::vector<float>(packed.vertices.begin(), packed.vertices.end()),
              std::vector<float>(positions, positions + 9));
    EXPECT_EQ(std::vector<float>(packed.normals.begin(), packed.normals.end()),
              std::vector<float>(normals, normals + 9));
    ASSERT_EQ(set->numSets(), 1001);
    EXPECT_EQ(std::vector<float>(set->set(0).vertices),
              std::vector<float>(positions, positions + 9));
    EXPECT_EQ(std::vector<float>(set->set(1000).vertices), std::vector<float>(moved, moved + 9));

    // Packed again, the scene sees every set; the first scene still its one.
    jt::PackedSets again;
    set->packInto(again);
    EXPECT_EQ(again.starts.size(), 1001u);
    EXPECT_EQ(again.vertices.size(), 9u * 1001u);
    EXPECT_EQ(packed.vertices[0], 0.0f);
}

TEST_F(JtkShapeTest, PolygonsFilledInPlaceAreTheSetsAddPolygonWouldHaveAdded)
{
    JtkEntityPtr<JtkPolygonSet> set(F::createPolygonSet(1, 1, 0));
    set->reserve(3, 9, 9, 6, 0);
    EXPECT_EQ(set->numSets(), 0) << "room is not a set";
    const float v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float n[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float c[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(set->addPolygon(v, 3, n, 3, c, 3), 1);
    jt::PackedSets packed;
    set->packInto(packed); // the stores are shared: filling in place must not reach the scene
    float* pv = nullptr;
    float* pn = nullptr;
    float* pc = nullptr;
    ASSERT_EQ(set->appendPolygon(3, 3, 0, pv, pn, pc), 1);
    ASSERT_NE(pv, nullptr);
    ASSERT_NE(pn, nullptr);
    EXPECT_EQ(pc, nullptr) << "no colours asked, no colour array";
    for (int i = 0; i < 9; ++i)
    {
        pv[i] = v[i] + 5;
        pn[i] = -n[i];
    }
    // Beyond what was reserved, and an empty polygon.
    ASSERT_EQ(set->appendPolygon(3, 3, 3, pv, pn, pc), 1);
    std::copy(v, v + 9, pv);
    std::copy(n, n + 9, pn);
    std::copy(c, c + 9, pc);
    ASSERT_EQ(set->appendPolygon(0, 0, 0, pv, pn, pc), 1);
    EXPECT_EQ(pv, nullptr);
    EXPECT_EQ(set->appendPolygon(-1, 0, 0, pv, pn, pc), 0);

    ASSERT_EQ(set->numSets(), 4);
    EXPECT_EQ(set->set(1).vertices, (std::vector<float>{5, 5, 5, 6, 5, 5, 5, 6, 5}));
    EXPECT_EQ(set->set(1).normals, (std::vector<float>{0, 0, -1, 0, 0, -1, 0, 0, -1}));
    EXPECT_TRUE(set->set(1).colours.empty());
    EXPECT_EQ(set->set(2).colours, std::vector<float>(c, c + 9));
    EXPECT_EQ(set->set(2).vertices, std::vector<float>(v, v + 9));
    EXPECT_TRUE(set->set(3).vertices.empty());
    EXPECT_EQ(set->set(3).flags, 0);
    SetArrays second(*set, 1);
    EXPECT_EQ(second.nv, 3);
    EXPECT_EQ(second.nc, 0);
    ASSERT_EQ(packed.starts.size(), 1u);
    EXPECT_EQ(std::vector<float>(packed.vertices.begin(), packed.vertices.end()),
              std::vector<float>(v, v + 9));
}

TEST_F(JtkShapeTest, MalformedSetsAreRefused)
{
    JtkEntityPtr<JtkPolygonSet> set(F::createPolygonSet(1, 0, 0));
    const float v[3] = {1, 2, 3};
    EXPECT_EQ(set->addPolygon(nullptr, 3, nullptr, 0, nullptr, 0), 0); // missing array
    EXPECT_EQ(set->addPolygon(v, -1, nullptr, 0, nullptr, 0), 0);      // negative count
    EXPECT_EQ(set->addPolygon(v, 1, nullptr, 2, nullptr, 0), 0);       // normals promised
    EXPECT_EQ(set->numSets(), 0);
    EXPECT_TRUE(JtkTesting::hasMessage("JtkPolygonSet: a set with a negative count"));
}

TEST_F(JtkShapeTest, PointSetsTakeTheAddPolygonArgumentShape)
{
    JtkEntityPtr<JtkPointSet> points(F::createPointSet());
    const float p[3] = {1.5f, -2.0f, 1e-9f};
    EXPECT_EQ(points->addPoints(p, 1, nullptr, 0, nullptr, 0, nullptr, 0, 0), 1);
    SetArrays got(*points, 0);
    EXPECT_EQ(got.nv, 1);
    EXPECT_EQ(got.v[2], 1e-9f);

    JtkMaterial* m = F::createMaterial(1);
    JtkMaterial* out = nullptr;
    EXPECT_EQ(points->getMaterial(out), 0);
    EXPECT_EQ(out, nullptr);
    points->setMaterial(m);
    EXPECT_NE(points->getMaterial(out), 0);
    EXPECT_EQ(out, m);
}

TEST_F(JtkShapeTest, StripsAndPolylinesKeepTextureCoordinatesAndImages)
{
    JtkEntityPtr<JtkTriStripSet> strips(F::createTriStripSet(1, 0, 1));
    const float v[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    strips->addStrip(v, 4, v, 4, nullptr, 0, uv, 4, 0);
    JtkTexImage* image = F::createTexImage();
    strips->setTexImage(image);
    JtkTexImage* got = nullptr;
    strips->getTexImage(got);
    EXPECT_EQ(got, image);
    SetArrays set(*strips, 0);
    EXPECT_EQ(set.nt, 4);
    EXPECT_EQ(set.t[5], 1);

    JtkEntityPtr<JtkLineStripSet> lines(F::createLineStripSet());
    lines->addPolyline(v, 4, nullptr, 0, nullptr, 0);
    EXPECT_EQ(lines->numSets(), 1);
    JtkTexImage* none = image;
    lines->getTexImage(none);
    EXPECT_EQ(none, nullptr);
}

TEST_F(JtkShapeTest, PrimitiveShapeSetsCarryThreeArrays)
{
    JtkEntityPtr<JtkPrimShape> prim(F::createPrimShape("JtkPrimCylinder", 1, 0));
    const float params[7] = {0, 0, 0, 0, 0, 1, 0.5f};
    const float colour[3] = {1, 0, 0};
    ASSERT_EQ(prim->addSet(params, 7, colour, 3, nullptr, 0), 1);
    EXPECT_EQ(prim->addSet(nullptr, 7, nullptr, 0, nullptr, 0), 0);
    float *a, *b, *c;
    int na, nb, nc;
    ASSERT_EQ(prim->getSet(0, a, na, b, nb, c, nc), 1);
    EXPECT_EQ(na, 7);
    EXPECT_EQ(nb, 3);
    EXPECT_EQ(nc, 0);
    EXPECT_EQ(a[6], 0.5f);
    EXPECT_EQ(c, nullptr);
    JtkEntityFactory::deleteMemory(a);
    JtkEntityFactory::deleteMemory(b);
    EXPECT_EQ(JtkTesting::badReleases(), 0u);
}

} // namespace
