/*
 * Checks that PMI entities made by type number attach to a part or assembly and give back the data
 * put into them. A test holds the node in a JtkEntityPtr and works on the raw pointer createPMI
 * returns, which stays valid only as long as the node, because the node owns the single reference.
 * The static_casts to concrete classes are unchecked, so the type number passed to createPMI must
 * match the class named in the cast. The visual setters answer 1 when they store their arrays and
 * 0 when they refuse them, and a refused call leaves nothing behind.
 */
#include "platform/jtk/JtkEntityPtr.h"

#include "JtkTestFixture.h"

#include <set>
#include <vector>

namespace
{

using JtkPMITest = JtkTest;

// One row of the table below: the number given to createPMI, and the further numbers isOfSubType
// must accept for the result.
struct PMIKind
{
    int type;
    std::vector<int> ancestors; // itself excluded
};

TEST_F(JtkPMITest, CreatePMIMakesEachKindAttachedToTheNodeWithDistinctIds)
{
    // Five rows list 96, three list 129, and 124 has neither these nor 94. The numPMI totals after
    // the loop follow from this, so a new row changes them as well as the two nines.
    const PMIKind kinds[] = {
        {100, {1, 2, 93, 94, 96}},  {103, {1, 2, 93, 94, 96}},  {104, {1, 2, 93, 94, 96}},
        {105, {1, 2, 93, 94, 96}},  {112, {1, 2, 93, 94, 96}},  {124, {1, 2, 93}},
        {130, {1, 2, 93, 94, 129}}, {131, {1, 2, 93, 94, 129}}, {132, {1, 2, 93, 94, 129}},
    };
    JtkEntityPtr<JtkPart> part = JtkEntityFactory::createPart("part", 0, -1);
    std::set<int> ids;
    // Starting at 0 demands a positive first id, and each later id must exceed the one before.
    int previousId = 0;
    for (const PMIKind& kind : kinds)
    {
        SCOPED_TRACE(kind.type);
        JtkPMIEntity* pmi = JtkEntityFactory::createPMI(kind.type, part.get());
        ASSERT_NE(pmi, nullptr);
        EXPECT_EQ(pmi->typeID(), kind.type);
        EXPECT_EQ(pmi->getCadType(), kind.type);
        for (int ancestor : kind.ancestors)
            EXPECT_TRUE(pmi->isOfSubType(ancestor)) << ancestor;
        // The probe has to be a number the kind lacks: 124 does not descend from 94, and the other
        // kinds do not descend from 124.
        EXPECT_FALSE(pmi->isOfSubType(kind.type == 124 ? 94 : 124));
        EXPECT_FALSE(pmi->isOfSubType(3));
        EXPECT_EQ(JtkTesting::refCount(pmi), 1); // the node keeps it
        EXPECT_GT(pmi->getId(), previousId);
        previousId = pmi->getId();
        ids.insert(pmi->getId());
    }
    EXPECT_EQ(ids.size(), 9u);
    // Counting by an ancestor number takes in its descendants: 93 matches the nine entities, 129
    // only 130, 131 and 132.
    EXPECT_EQ(part->numPMI(93), 9);
    EXPECT_EQ(part->numPMI(96), 5);
    EXPECT_EQ(part->numPMI(129), 3);
    EXPECT_EQ(part->numPMI(124), 1);
    // The index counts from 0 among the matches alone, in creation order. For 129 these are 130,
    // 131, 132, so index 1 gives 131 and index 3 is one past the end.
    EXPECT_EQ(part->getPMI(129, 1)->typeID(), 131);
    EXPECT_EQ(part->getPMI(129, 3), nullptr);
    EXPECT_EQ(JtkTesting::createCalls("createPMI"), 9);
}

TEST_F(JtkPMITest, AttachingAnAttachedEntityAgainChangesNothing)
{
    JtkEntityPtr<JtkPart> part = JtkEntityFactory::createPart("part", 0, -1);
    JtkPMIEntity* plane = JtkEntityFactory::createPMI(132, part.get());
    ASSERT_NE(plane, nullptr);
    // createPMI has already attached the plane. A repeat still reports 1, but must add neither a
    // list entry nor a reference; a second reference without a second release would keep the plane
    // alive after the part.
    EXPECT_EQ(part->addPMI(plane), 1);
    EXPECT_EQ(part->numPMI(93), 1);
    EXPECT_EQ(JtkTesting::refCount(plane), 1);

    // The node's reference is the only one: the entity goes with the node.
    part = nullptr;
    // The pointer dangles by now, so it may be passed to isLive but not dereferenced.
    EXPECT_FALSE(JtkTesting::isLive(plane));
}

TEST_F(JtkPMITest, CreatePMIRefusesWhatItCannotMakeOrAttach)
{
    JtkEntityPtr<JtkAssembly> assembly = JtkEntityFactory::createAssembly("a", 0, -1);
    // The first four are ancestor numbers from the table above, which group kinds but cannot be
    // created themselves. The other three are refused in the same way.
    for (int type : {93, 94, 96, 129, 35, 0, 133})
        EXPECT_EQ(JtkEntityFactory::createPMI(type, assembly.get()), nullptr) << type;
    EXPECT_TRUE(JtkTesting::hasMessage("createPMI: not a PMI type: 96"));
    EXPECT_EQ(JtkEntityFactory::createPMI(112, nullptr), nullptr);
    EXPECT_TRUE(JtkTesting::hasMessage("createPMI: no node to attach to"));

    JtkTesting::failCreate("createPMI");
    EXPECT_EQ(JtkEntityFactory::createPMI(112, assembly.get()), nullptr);
    // The forced failure is lifted before fini, so the next null result comes from the shut-down
    // factory and not from the switch.
    JtkTesting::stopFailing("createPMI");
    JtkEntityFactory::fini();
    EXPECT_EQ(JtkEntityFactory::createPMI(112, assembly.get()), nullptr);
    // The assembly outlives fini and can still be asked; none of the refused calls attached
    // anything to it.
    EXPECT_EQ(assembly->numPMI(93), 0);
}

TEST_F(JtkPMITest, VisualEntityKeepsEveryArrayAsTheCountsDelimitIt)
{
    JtkEntityPtr<JtkPart> part = JtkEntityFactory::createPart("part", 0, -1);
    auto* note = static_cast<JtkPMINote*>(JtkEntityFactory::createPMI(112, part.get()));
    const int groups[] = {3, 0};
    // Offsets hold one entry more than there are faces: 0, 3, 6 delimits two triangles, and the
    // closing 6 is also the number of indices kept.
    const int faceOffsets[] = {0, 3, 6};
    const int indices[] = {0, 1, 2, 2, 1, 3};
    const float vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 99}; // 99 lies beyond
    const float colors[] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    ASSERT_EQ(note->setVisualPolygonData(3, 3, 2, 4, groups, faceOffsets, indices, false, true,
                                         false, vertices, nullptr, colors, nullptr),
              1);
    ASSERT_EQ(note->visualPolygonData().size(), 1u);
    const JtkPMIVisualEntity::PolygonData& polygons = note->visualPolygonData()[0];
    EXPECT_EQ(polygons.indices, std::vector<int>(indices, indices + 6));
    // Four vertices of three floats make 12, for positions and colours alike, so the thirteenth
    // float must not be copied.
    EXPECT_EQ(polygons.vertices.size(), 12u);
    EXPECT_EQ(polygons.colors.size(), 12u);
    EXPECT_TRUE(polygons.hasColors);
    // Normals were passed as null and colours were not; the two presence flags reflect that.
    EXPECT_FALSE(polygons.hasNormals);
    EXPECT_TRUE(polygons.colorsPerVertex);
    EXPECT_FALSE(polygons.normalsPerVertex);

    // Two polylines, of 2 and 3 points. The closing 5 times three coordinates gives the 15 doubles
    // expected below, and two polylines go with two styles and 2 x 4 colour values.
    const int offsets[] = {0, 2, 5};
    const int lineGroups[] = {2, 0, 3, 0};
    const double points[] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};
    const JtkPMIPolylineStyle styles[] = {JtkPMIPolylineDashed, JtkPMIPolylineHidden};
    const double lineColors[] = {1, 1, 1, 1, 0, 0, 0, 1};
    ASSERT_EQ(note->setVisualPolylines(3, 3, 4, offsets, lineGroups, points, nullptr, styles, 4,
                                       lineColors),
              1);
    const JtkPMIVisualEntity::Polylines& lines = note->visualPolylines().at(0);
    EXPECT_EQ(lines.points.size(), 15u);
    EXPECT_EQ(lines.styles,
              (std::vector<JtkPMIPolylineStyle>{JtkPMIPolylineDashed, JtkPMIPolylineHidden}));
    EXPECT_EQ(lines.colors, std::vector<double>(lineColors, lineColors + 8));
    EXPECT_FALSE(lines.hasAuxiliary);
    EXPECT_EQ(lines.colorComponents, 4);

    EXPECT_EQ(note->setVisualFrame(1, 2, 3, 4, 5, 6, 7, 8, 9), 1);
    EXPECT_EQ(note->visualFrames().at(0)[8], 9.0);
}

TEST_F(JtkPMITest, VisualEntityRefusesInconsistentCounts)
{
    JtkEntityPtr<JtkPart> part = JtkEntityFactory::createPart("part", 0, -1);
    auto* visual = static_cast<JtkPMIVisualEntity*>(JtkEntityFactory::createPMI(100, part.get()));
    const int groups[] = {2, 0};
    // The offsets drop from 3 to 2, which would give the second face or line a negative length.
    const int falling[] = {0, 3, 2};
    const int offsets[] = {0, 3};
    // With three vertices the valid indices are 0 to 2, so 4 is out of range.
    const int badIndex[] = {0, 1, 4};
    const float vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const double points[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    EXPECT_EQ(visual->setVisualPolygonData(3, 3, 2, 3, groups, falling, badIndex, false, true,
                                           false, vertices, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(visual->setVisualPolygonData(3, 2, 2, 3, groups, offsets, badIndex, false, true,
                                           false, vertices, nullptr, nullptr, nullptr),
              0);
    // The offsets call for three indices, but the index array is null.
    EXPECT_EQ(visual->setVisualPolygonData(3, 2, 2, 3, groups, offsets, nullptr, false, true, false,
                                           vertices, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(
        visual->setVisualPolylines(3, 3, 2, falling, groups, points, nullptr, nullptr, 4, nullptr),
        0);
    // A negative offset count is refused even though the arrays themselves are usable.
    EXPECT_EQ(
        visual->setVisualPolylines(3, -1, 2, offsets, groups, points, nullptr, nullptr, 4, nullptr),
        0);
    EXPECT_TRUE(visual->visualPolygonData().empty());
    EXPECT_TRUE(visual->visualPolylines().empty());
    EXPECT_TRUE(JtkTesting::hasMessage("setVisualPolygonData: vertex index out of range"));
}

TEST_F(JtkPMITest, AnnotationAndReferenceGeometryKeepWhatTheyAreGiven)
{
    JtkEntityPtr<JtkPart> part = JtkEntityFactory::createPart("part", 0, -1);
    auto* tolerance = static_cast<JtkPMIAnnotation*>(JtkEntityFactory::createPMI(103, part.get()));
    // Nothing has been set yet, and an empty optional keeps that apart from a stored 0.
    EXPECT_FALSE(tolerance->getBlanked().has_value());
    tolerance->setName(JtkString(u"Position \u2300"));
    tolerance->setDescription("0.1 A B");
    tolerance->setBlanked(1);
    tolerance->setBlanked(0);
    EXPECT_EQ(tolerance->getName().utf16(), u"Position \u2300");
    EXPECT_EQ(tolerance->getDescription().utf8(), "0.1 A B");
    EXPECT_EQ(tolerance->getBlanked(), 0);
    // getBlanked gives only the latest value, while the log keeps both calls in order.
    EXPECT_EQ(tolerance->blankedLog(), (std::vector<int>{1, 0}));

    auto* plane = static_cast<JtkPMIReferencePlane*>(JtkEntityFactory::createPMI(132, part.get()));
    EXPECT_FALSE(plane->materialDiffuseColour().has_value());
    EXPECT_FALSE(plane->visibility().has_value());
    plane->setMaterialAmbientColour(0.1, 0.2, 0.3, 0.4);
    plane->setMaterialShininess(0.75);
    plane->setDrawStyleType(6);
    // Zero width and zero visibility are real values: once set, they must read back as 0 and not
    // as unset.
    plane->setDrawStyleWidth(0);
    plane->setVisibility(0);
    plane->setPlane(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0);
    EXPECT_EQ(*plane->materialAmbientColour(), (JtkPMIReferenceGeometry::Rgba{0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(plane->materialShininess(), 0.75);
    EXPECT_EQ(plane->drawStyleType(), 6);
    EXPECT_EQ(plane->drawStyleWidth(), 0.0);
    EXPECT_EQ(plane->visibility(), 0);
    // The twelve numbers are kept in argument order, so index 6 is the seventh, the first of the
    // third triple (1, 1, 0).
    EXPECT_EQ((*plane->getPlane())[6], 1.0);

    auto* axis = static_cast<JtkPMIReferenceAxis*>(JtkEntityFactory::createPMI(131, part.get()));
    axis->setAxis(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(*axis->getAxis(), (std::array<double, 6>{1, 2, 3, 4, 5, 6}));
    auto* point = static_cast<JtkPMIReferencePoint*>(JtkEntityFactory::createPMI(130, part.get()));
    point->setPoint(7, 8, 9);
    EXPECT_EQ(*point->getPoint(), (std::array<double, 3>{7, 8, 9}));
}

TEST_F(JtkPMITest, ModelViewKeepsCameraAndMembersInOrder)
{
    JtkEntityPtr<JtkAssembly> assembly = JtkEntityFactory::createAssembly("a", 0, -1);
    auto* view = static_cast<JtkPMIModelView*>(JtkEntityFactory::createPMI(124, assembly.get()));
    EXPECT_FALSE(view->getViewportDiameter().has_value());
    view->setBActive(1);
    view->setCameraType(0);
    view->setEyePosition(0, 0, 10);
    view->setTargetPoint(0, 0, 0);
    view->setEyeDirection(0, 0, -1, -90);
    view->setViewportDiameter(25);
    view->addMember(7, 112, "", -1);
    // The same member is added twice on purpose. Repeats are not merged and the list is not sorted
    // by id, so 7, 7, 3 stay at indices 0, 1, 2.
    view->addMember(7, 112, "", -1);
    view->addMember(3, 132, "", -1);
    EXPECT_EQ(view->getBActive(), 1);
    EXPECT_EQ(view->getCameraType(), 0);
    EXPECT_EQ((*view->getEyeDirection())[3], -90.0);
    EXPECT_EQ(view->getViewportDiameter(), 25.0);
    ASSERT_EQ(view->numMembers(), 3);
    EXPECT_EQ(view->getMember(2)->cadType, 132);
    EXPECT_EQ(view->getMember(1)->spare, -1);
    EXPECT_EQ(view->getMember(3), nullptr);
}

} // namespace
