// The toolkit's PMI entities from real files (read from the shared sample folder, skipped when it
// is absent): typed entities of one producer build and generic entities of another become
// annotations, reference geometry and model views with their members on their parts and
// assemblies, and their 2D graphics land in the model, not beside it.
#include "JtkTestFixture.h"

#include "platform/jtk/JtkAssembly.h"
#include "platform/jtk/JtkPMIAnnotation.h"
#include "platform/jtk/JtkPMIModelView.h"
#include "platform/jtk/JtkPMIReferenceGeometry.h"
#include "platform/jtk/JtkPart.h"
#include "platform/jtk/JtkSceneImport.h"
#include "platform/jtk/format/JtReader.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace
{

std::string Sample(const std::string& name)
{
    const std::string path = std::string(ZYL_SAMPLES_DIR) + "/" + name;
    return std::filesystem::is_regular_file(path) ? path : std::string();
}

// Entities of each toolkit type on a node, model views included.
std::map<int, int> Types(const JtkUnitHierarchy& node)
{
    std::map<int, int> types;
    for (int i = 0; i < node.numPMI(JtkEntity::kPMIEntity); ++i)
        ++types[node.getPMI(JtkEntity::kPMIEntity, i)->typeID()];
    return types;
}

void Collect(const JtkHierarchy* h, std::map<std::string, const JtkUnitHierarchy*>& out)
{
    const auto* u = dynamic_cast<const JtkUnitHierarchy*>(h);
    if (u == nullptr)
        return;
    out.emplace(u->getName().utf8(), u);
    if (const auto* a = dynamic_cast<const JtkAssembly*>(h))
        for (int i = 0; i < a->numChildren(); ++i)
            Collect(a->getChild(i), out);
}

class JtkScenePmiSampleTest : public JtkTest
{
protected:
    // The sample's toolkit nodes by name; the scene as read in scene.
    std::map<std::string, const JtkUnitHierarchy*> Import(const std::string& path)
    {
        std::vector<std::string> messages;
        EXPECT_TRUE(jt::ReadJtFile(path, scene, messages)) << messages.back();
        root = JtkSceneImport::build(scene, messages);
        EXPECT_NE(root.get(), nullptr);
        std::map<std::string, const JtkUnitHierarchy*> nodes;
        Collect(root.get(), nodes);
        return nodes;
    }

    jt::JtScene scene;
    JtkEntityPtr<JtkHierarchy> root;
};

TEST_F(JtkScenePmiSampleTest, TypedEntitiesBecomeAnnotationsPlacedInTheModel)
{
    const std::string path = Sample("Pump_v9.5.jt");
    if (path.empty())
        GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
    auto nodes = Import(path);
    ASSERT_EQ(nodes.count("base"), 1u);
    const JtkUnitHierarchy& base = *nodes["base"];
    // 21 dimensions, 19 notes, 2 datum feature symbols, 2 feature control frames and the two
    // closed reference outlines; surface finishes, measurement points, locators, design groups
    // and coordinate systems have no toolkit kind. 11 model views.
    EXPECT_EQ(Types(base), (std::map<int, int>{{JtkEntity::kPMIDimension, 21},
                                               {JtkEntity::kPMIGeometricTolerance, 2},
                                               {JtkEntity::kPMIDatum, 2},
                                               {JtkEntity::kPMINote, 19},
                                               {JtkEntity::kPMIModelView, 11},
                                               {JtkEntity::kPMIReferencePlane, 2}}));
    ASSERT_EQ(nodes.count("tube"), 1u);
    EXPECT_EQ(Types(*nodes["tube"]), (std::map<int, int>{{JtkEntity::kPMIDimension, 1},
                                                         {JtkEntity::kPMINote, 2},
                                                         {JtkEntity::kPMIModelView, 2}}));

    // The dimension texts are the values of the string table (the assembly's "254", the
    // base's "6,75" with its decimal comma).
    const auto texts = [](const JtkUnitHierarchy& node)
    {
        std::vector<std::string> out;
        for (int i = 0; i < node.numPMI(JtkEntity::kPMIDimension); ++i)
            out.push_back(
                dynamic_cast<const JtkPMIAnnotation*>(node.getPMI(JtkEntity::kPMIDimension, i))
                    ->getDescription()
                    .utf8());
        return out;
    };
    ASSERT_EQ(nodes.count("Pump"), 1u);
    EXPECT_EQ(texts(*nodes["Pump"]), (std::vector<std::string>{"254", "68", "266"}));
    const std::vector<std::string> baseTexts = texts(base);
    EXPECT_EQ(std::count(baseTexts.begin(), baseTexts.end(), "6,75"), 2);
    const auto* tubeNote =
        dynamic_cast<const JtkPMIAnnotation*>(nodes["tube"]->getPMI(JtkEntity::kPMINote, 0));
    EXPECT_EQ(tubeNote->getDescription().utf8(), "documentation dim example");

    // Placed through their frames with the axes normalised, every polyline point of the
    // annotations lies in the model's box grown by its size on each side (notes' leaders reach
    // up to 0.8 of it above the model; the file gives the axis points at distances of 12 to 1000
    // units: unnormalised, most points fall far outside).
    float lo[3] = {1e30f, 1e30f, 1e30f};
    float hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const jt::Node& n : scene.nodes)
        for (const auto& lod : n.lods)
            for (const jt::Shape& s : lod)
                for (const jt::ShapeSet& set : s.sets)
                    for (size_t i = 0; i + 2 < set.vertices.size(); i += 3)
                        for (int k = 0; k < 3; ++k)
                        {
                            lo[k] = std::min(lo[k], set.vertices[i + size_t(k)]);
                            hi[k] = std::max(hi[k], set.vertices[i + size_t(k)]);
                        }
    size_t points = 0;
    size_t inside = 0;
    for (const auto& [name, node] : nodes)
    {
        for (int i = 0; i < node->numPMI(JtkEntity::kPMIAnnotation); ++i)
        {
            const auto* a = dynamic_cast<const JtkPMIAnnotation*>(node->getPMI(96, i));
            for (const auto& p : a->visualPolylines())
                for (size_t v = 0; v + 2 < p.points.size(); v += 3)
                {
                    ++points;
                    bool in = true;
                    for (int k = 0; k < 3; ++k)
                    {
                        const double grow = hi[k] - lo[k];
                        in = in && p.points[v + size_t(k)] >= lo[k] - grow &&
                             p.points[v + size_t(k)] <= hi[k] + grow;
                    }
                    inside += in ? 1 : 0;
                }
        }
    }
    // The base's dimensions, datum feature symbols, feature control frames and notes (192 + 28 +
    // 44 + 136), the tube's (26) and the assembly's dimensions (46).
    EXPECT_EQ(points, 472u);
    EXPECT_EQ(inside, points);

    // A view lists what it shows: the tube's first view its dimension and its first note.
    const auto* view =
        dynamic_cast<const JtkPMIModelView*>(nodes["tube"]->getPMI(JtkEntity::kPMIModelView, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getName().utf8(), "documentation dim example");
    EXPECT_GT(view->numMembers(), 0);
}

TEST_F(JtkScenePmiSampleTest, GenericEntitiesBecomeAnnotationsWithTheirNamesAndViews)
{
    const std::string path = Sample("Radial_Engine_v9.5.jt");
    if (path.empty())
        GTEST_SKIP() << "sample files not available (ZYL_SAMPLES_DIR)";
    Import(path);
    const auto* top = dynamic_cast<const JtkUnitHierarchy*>(root.get());
    ASSERT_NE(top, nullptr);
    // The assembly's manager sits on the meta data node below the root.
    const JtkUnitHierarchy* holder = nullptr;
    std::map<std::string, const JtkUnitHierarchy*> nodes;
    Collect(root.get(), nodes);
    for (const auto& [name, node] : nodes)
        if (node->numPMI(JtkEntity::kPMIModelView) == 6)
            holder = node;
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(Types(*holder), (std::map<int, int>{{JtkEntity::kPMIDimension, 22},
                                                  {JtkEntity::kPMINote, 6},
                                                  {JtkEntity::kPMIModelView, 6}}));
    const auto* note =
        dynamic_cast<const JtkPMIAnnotation*>(holder->getPMI(JtkEntity::kPMINote, 0));
    EXPECT_EQ(note->getName().utf8(), "Callout 1");
    EXPECT_EQ(note->getDescription().utf8(), "Intake");
    EXPECT_EQ(note->getBlanked(), 0);
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i)
    {
        const auto* v =
            dynamic_cast<const JtkPMIModelView*>(holder->getPMI(JtkEntity::kPMIModelView, i));
        names.push_back(v->getName().utf8());
        EXPECT_EQ(v->getBActive(), 1);
        EXPECT_EQ(v->getCameraType(), 1); // orthographic
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Front View", "Front View Detail", "Cylinder Detail 1",
                                        "Cam Detail", "Crank Detail 1", "Interior Head Detail"}));
}

} // namespace
