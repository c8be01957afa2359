/*
 * Drives fresh JTUtilHelper registries through their add, find, query, remove and path calls and
 * checks what each one keeps, replaces, refuses or releases. The value tables share one test:
 * TableCases pairs an adder with a reader for each table, and the test runs them in a fixed order
 * of miss, first add and second add under the same id. The later tests follow toolkit reference
 * counts and liveness, so the inner braces that end a registry are part of what is checked.
 * Entities made raw inside a test start without a reference, while the fixture's parts are
 * referenced by the fixture and outlive the registries.
 */
#include "export/JTUtilHelper.h"

#include "RegistryTestFixture.h"
#include "platform/host/memory/MemoryModel.h"

#include <functional>
#include <memory>

namespace ZYL
{
namespace
{

using EntityList = std::vector<JtkEntityPtr<JtkEntity>>;

// Holds ten parts through counting pointers, so a registry that lets go of one does not destroy it
// and a test can still compare addresses afterwards. A part's index doubles as the value stored in
// the table cases.
class JTUtilHelperTest : public RegistryTest
{
public:
    void SetUp() override
    {
        RegistryTest::SetUp();
        // Values 1 and 2 stand for the first and the second value stored; 9 for what an out
        // argument held before a lookup.
        for (int i = 0; i < 10; ++i)
            parts.emplace_back(JtkEntityFactory::createPart(JtkString("p")));
    }

    // Which of the parts an entity is, -1 for none.
    int Tag(const JtkEntity* entity) const
    {
        // Compares addresses, because all the parts share the name "p". For example parts[1] gives
        // 1, while an entity made elsewhere gives -1, which matches no value the table cases
        // expect.
        for (size_t i = 0; i < parts.size(); ++i)
        {
            if (parts[i].get() == entity)
                return static_cast<int>(i);
        }
        return -1;
    }

    std::vector<JtkEntityPtr<JtkPart>> parts;
    MemoryModel model;
};

// One table of the registry: how to store value v under "id", and how to read it back. read
// starts from an out argument holding 9 and answers the lookup's result and what out holds.
struct TableCase
{
    // Used as the trace label, so a failure names the table and not just a position in the loop.
    const char* table;
    // The cases that store entities use v as an index into parts, so it has to stay below 10 and
    // away from 9, the placeholder.
    std::function<void(JTUtilHelperTest&, JTUtilHelper&, int v)> add;
    // Takes the registry as const, so a reader is held to lookups that do not change it.
    std::function<bool(JTUtilHelperTest&, const JTUtilHelper&, int& out)> read;
    int expectedAfterTwoAdds; // 1 kept, 2 replaced
};

std::vector<TableCase> TableCases()
{
    // The lambdas capture this by copy, so the id lives on inside each std::function after the
    // function has returned. Capturing by reference would leave them with a dangling id.
    const UTF8String id("id");
    return {
        {"PSEntityList", [=](auto&, JTUtilHelper& h, int v) { h.AddPSEntityList(id, {v}); },
         [=](auto&, const JTUtilHelper& h, int& out)
         {
             // One tag is present from the start, so at(0) is valid on a miss and gives 9. A hit
             // has to replace the content: if it appended instead, at(0) would still be 9 and the
             // test would fail.
             std::vector<int> tags{9};
             bool found = h.FindPSEntityList(id, tags);
             out = tags.at(0);
             return found;
         },
         1},
        {"JTEntityList",
         [=](JTUtilHelperTest& t, JTUtilHelper& h, int v)
         { h.AddJTEntityList(id, EntityList{t.parts[v].get()}, false); },
         [=](JTUtilHelperTest& t, const JTUtilHelper& h, int& out)
         {
             // The same scheme with entities: parts[9] is the placeholder, and Tag turns the front
             // pointer back into a number.
             EntityList list{t.parts[9].get()};
             bool found = h.FindJTEntityList(id, list);
             out = t.Tag(list.at(0).get());
             return found;
         },
         1},
        {"Object",
         [=](JTUtilHelperTest& t, JTUtilHelper& h, int v)
         { h.AddObject(id, t.model.Find(UTF8String(std::to_string(v)))); },
         [=](JTUtilHelperTest&, const JTUtilHelper& h, int& out)
         {
             // This lookup answers with a pointer and has no out argument, so the reader supplies
             // the 9 itself on null. The stored objects are model parts with the ids "1" and "2",
             // which is why stoi can recover the value.
             IObject* object = h.FindObject(id);
             out = object ? std::stoi(object->Id().str()) : 9;
             return object != nullptr;
         },
         1},
        {"JTEntity",
         [=](JTUtilHelperTest& t, JTUtilHelper& h, int v)
         { h.AddJTEntity(id, t.parts[v].get(), false); },
         [=](JTUtilHelperTest& t, const JTUtilHelper& h, int& out)
         {
             JtkEntity* entity = h.FindEntity(id);
             out = entity ? t.Tag(entity) : 9;
             return entity != nullptr;
         },
         1},
        {"BoundingBox",
         [=](auto&, JTUtilHelper& h, int v)
         { h.AddBoundingBox(id, JTBoundingBox3d(Position(v, 0, 0), Position(v, 1, 1))); },
         [=](auto&, const JTUtilHelper& h, int& out)
         {
             // The value travels in the minimum x. Storing 1 gives a box that starts at x = 1, and
             // a miss leaves the 9 set here.
             JTBoundingBox3d box(Position(9, 0, 0), Position(9, 0, 0));
             bool found = h.FindBoundingBox(id, box);
             out = static_cast<int>(box.min[0]);
             return found;
         },
         1},
        {"LengthUnit",
         [=](auto&, JTUtilHelper& h, int v)
         { h.AddLengthUnit(id, v == 1 ? eUnitMillimeter : eUnitInch); },
         [=](auto&, const JTUtilHelper& h, int& out)
         {
             // Yard is the preset because the adder uses millimetre for 1 and inch for any other
             // value, so an untouched unit reads back as 9.
             UnitTypeEnum unit = eUnitYard;
             bool found = h.FindLengthUnit(id, unit);
             out = unit == eUnitMillimeter ? 1 : unit == eUnitInch ? 2 : 9;
             return found;
         },
         1},
        {"Camera",
         [=](auto&, JTUtilHelper& h, int v)
         {
             JTUtilCamera camera;
             camera.twistAngle = v;
             h.AddCamera(id, camera);
         },
         [=](auto&, const JTUtilHelper& h, int& out)
         {
             JTUtilCamera camera;
             // Only the twist angle carries the value; the other camera fields are not compared.
             camera.twistAngle = 9;
             bool found = h.QueryCamera(id, camera);
             out = static_cast<int>(camera.twistAngle);
             return found;
         },
         2},
        {"ComponentChildrenMap",
         [=](auto&, JTUtilHelper& h, int v)
         {
             JTUtilComponentChildrenMap children;
             // The value is the second half of the key and the entry is empty, so two different
             // values make two different keys instead of one key with changed content.
             children.Add({100, v}, {});
             h.AddComponentChildrenMap(id, children);
         },
         [=](auto&, const JTUtilHelper& h, int& out)
         {
             JTUtilComponentChildrenMap children;
             children.Add({100, 9}, {});
             bool found = h.QueryComponentChildrenMap(id, children);
             // Demanding exactly one key tells replacing from merging. If the second add or the
             // query merged maps, two keys would be present and out would become -1, which no step
             // expects.
             out = children.Size() == 1 ? children.begin()->first.pmiId : -1;
             return found;
         },
         2},
    };
}

TEST_F(JTUtilHelperTest, EachTableKeepsTheFirstValueOrReplacesItAsItsRuleSays)
{
    // The Object case looks these up by the text of v, so both have to be in the model before an
    // adder runs.
    model.AddPart("1");
    model.AddPart("2");
    for (const TableCase& c : TableCases())
    {
        SCOPED_TRACE(c.table);
        // A new registry for each table, so an entry under "id" left by one case cannot make the
        // first lookup of the next one succeed.
        JTUtilHelper registry;
        int out = 0;
        // An absent id: false, out untouched.
        EXPECT_FALSE(c.read(*this, registry, out));
        EXPECT_EQ(out, 9);

        c.add(*this, registry, 1);
        EXPECT_TRUE(c.read(*this, registry, out));
        EXPECT_EQ(out, 1);
        // Same id, other value: the tables that keep their first value read 1 again, while Camera
        // and ComponentChildrenMap now read 2.
        c.add(*this, registry, 2);
        EXPECT_TRUE(c.read(*this, registry, out));
        EXPECT_EQ(out, c.expectedAfterTwoAdds);
    }
}

TEST_F(JTUtilHelperTest, StoredEntitiesAreHeldByReferenceUntilRemovedOrDestroyed)
{
    // These three are raw pointers without a reference, so the counts of 1 checked below belong to
    // the registry alone.
    JtkPart* node = JtkEntityFactory::createPart(JtkString("node"));
    JtkRegion* region = JtkEntityFactory::createRegion(-1);
    JtkShell* shell = JtkEntityFactory::createShell(-1);
    {
        JTUtilHelper registry;
        registry.AddJTEntity("node", node, false);
        // The list is typed for topology but is read back below as a list of plain entities. The
        // temporary vector gives up its own references at the end of this statement, which is why
        // region counts 1 right after it.
        registry.AddJTEntityList("body", std::vector<JtkEntityPtr<JtkTopology>>{region, shell},
                                 false);
        EXPECT_EQ(JtkTesting::refCount(node), 1);
        EXPECT_EQ(JtkTesting::refCount(region), 1);

        // The topology list keeps its order, and a found copy holds references of its own.
        EntityList found;
        ASSERT_TRUE(registry.FindJTEntityList("body", found));
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0].get(), region);
        EXPECT_EQ(found[1].get(), shell);
        // One reference is the registry's and the other belongs to the copy in found.
        EXPECT_EQ(JtkTesting::refCount(shell), 2);
        // The copy has to let go before the removal. Otherwise region would survive it and the
        // liveness check below would fail.
        found.clear();

        // Removing releases: an entity nobody else holds is gone.
        EXPECT_TRUE(registry.RemoveJTEntityList("body"));
        EXPECT_FALSE(registry.RemoveJTEntityList("body"));
        EXPECT_FALSE(JtkTesting::isLive(region));
        // The node is filed in another table, so removing the list leaves its reference alone.
        EXPECT_EQ(JtkTesting::refCount(node), 1);
    }
    // The registry's end releases what it still held.
    EXPECT_FALSE(JtkTesting::isLive(node));
}

TEST_F(JTUtilHelperTest, AnEntityRefusedForATakenIdIsLeftToItsCaller)
{
    JTUtilHelper registry;
    MemoryLayer& layer = model.AddLayer("layer", 3).AddObject("id");
    // Puts "id" on a layer beforehand, so the add with true below has a mapping to act on.
    registry.MapObjectsToLayer(&layer);
    // Takes the id. As this table keeps its first value, both later adds under the same id are
    // refused.
    registry.AddJTEntity("id", parts[1].get(), false);

    // New, unreferenced nodes, as an exporter registers them before setting them up; without a
    // layer manager nothing else takes them either.
    JtkTesting::failCreate("getLayerManager");
    JtkPart* quiet = JtkEntityFactory::createPart(JtkString("quiet"));
    JtkPart* layered = JtkEntityFactory::createPart(JtkString("layered"));
    registry.AddJTEntity("id", quiet, false);
    registry.AddJTEntity("id", layered, true);
    EXPECT_TRUE(JtkTesting::isLive(quiet));
    EXPECT_TRUE(JtkTesting::isLive(layered));
    // Zero says more than being live: the refused add kept no reference, so the lifetime of the
    // node is still up to the caller.
    EXPECT_EQ(JtkTesting::refCount(layered), 0);
    EXPECT_EQ(registry.FindEntity("id"), parts[1].get());
}

TEST_F(JTUtilHelperTest, ANullEntityIsNotStoredAndDoesNotBlockALaterOne)
{
    JTUtilHelper registry;
    // Null must not leave an entry behind. In a table that keeps its first value, an empty entry
    // would turn the later add of parts[1] into a refusal.
    registry.AddJTEntity("id", nullptr, true);
    EXPECT_EQ(registry.FindEntity("id"), nullptr);
    EXPECT_FALSE(registry.RemoveJTEntity("id"));
    registry.AddJTEntity("id", parts[1].get(), false);
    EXPECT_EQ(registry.FindEntity("id"), parts[1].get());
}

TEST_F(JTUtilHelperTest, RemovePSOrJTRemovesOneKindPerCallInItsOrder)
{
    JTUtilHelper registry;
    // All three kinds share one id, so each call has to choose. The checks fix the order: the PS
    // list goes first, then the single entity, then the entity list.
    registry.AddPSEntityList("id", {1, 2});
    registry.AddJTEntity("id", parts[1].get(), false);
    registry.AddJTEntityList("id", EntityList{parts[2].get()}, false);

    std::vector<int> tags;
    EntityList list;
    EXPECT_TRUE(registry.RemovePSOrJT("id"));
    EXPECT_FALSE(registry.FindPSEntityList("id", tags));
    EXPECT_NE(registry.FindEntity("id"), nullptr);

    EXPECT_TRUE(registry.RemovePSOrJT("id"));
    EXPECT_EQ(registry.FindEntity("id"), nullptr);
    EXPECT_TRUE(registry.FindJTEntityList("id", list));

    EXPECT_TRUE(registry.RemovePSOrJT("id"));
    EXPECT_FALSE(registry.FindJTEntityList("id", list));
    // With all three kinds gone, a fourth call has nothing left to remove and answers false.
    EXPECT_FALSE(registry.RemovePSOrJT("id"));
    EXPECT_FALSE(registry.RemovePSEntityList("id"));
}

TEST_F(JTUtilHelperTest, ExportingPMIWithNothingCollectedChangesNothing)
{
    JTUtilHelper registry;
    JtkPart* node = JtkEntityFactory::createPart(JtkString("node"));
    JTUtilComponentChildrenMap children;
    // An entry is put in beforehand so that the size would show both an addition to the map and a
    // clearing of it.
    children.Add({100, 1}, {});
    registry.ExportPMI(node, children);
    EXPECT_EQ(children.Size(), 1u);
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kPMIEntity), 0u);
    // A count of 0 shows that the call left no reference on the node either.
    EXPECT_EQ(JtkTesting::refCount(node), 0);
}

TEST_F(JTUtilHelperTest, InstancedHierarchiesAreKnownByAddress)
{
    JTUtilHelper registry;
    registry.AddInstancedHierarchy(parts[1].get());
    registry.AddInstancedHierarchy(parts[1].get());
    // Null is accepted but not recorded, as the last check shows by asking for it.
    registry.AddInstancedHierarchy(nullptr);
    EXPECT_TRUE(registry.IsInstanced(parts[1].get()));
    // This part has the same name as parts[1], so a match by name instead of by address would
    // wrongly answer true.
    EXPECT_FALSE(registry.IsInstanced(parts[2].get()));
    EXPECT_FALSE(registry.IsInstanced(nullptr));
}

TEST_F(JTUtilHelperTest, ViewMembershipsHoldEachComponentOnce)
{
    // The three components cover the cases: "front" is shared by wheel and car, "side" belongs to
    // wheel alone, and bolt has no view at all.
    model.AddPart("wheel").AddModelView("front").AddModelView("side");
    model.AddAssembly("car").AddModelView("front");
    model.AddPart("bolt");

    JTUtilHelper registry;
    registry.AddViewToComponentMapping(model.FindAs<IComponent>("wheel"));
    registry.AddViewToComponentMapping(model.FindAs<IComponent>("car"));
    registry.AddViewToComponentMapping(model.FindAs<IComponent>("wheel"));
    registry.AddViewToComponentMapping(model.FindAs<IComponent>("bolt"));
    registry.AddViewToComponentMapping(nullptr);

    // The stale entry shows that a successful lookup replaces the set instead of adding to it.
    std::set<UTF8String> components{"stale"};
    ASSERT_TRUE(registry.FindComponentsForView("front", components));
    EXPECT_EQ(components, (std::set<UTF8String>{"car", "wheel"}));
    ASSERT_TRUE(registry.FindComponentsForView("side", components));
    EXPECT_EQ(components, (std::set<UTF8String>{"wheel"}));
    // A component without views leaves no trace; an unknown view leaves out alone.
    EXPECT_FALSE(registry.FindComponentsForView("", components));
    EXPECT_FALSE(registry.FindComponentsForView("top", components));
    EXPECT_EQ(components, (std::set<UTF8String>{"wheel"}));
}

TEST_F(JTUtilHelperTest, PathsResolveToEntityListsThatLiveAsLongAsTheRegistry)
{
    // Declared outside the inner scope so that liveness can still be asked about once the registry
    // is gone.
    JtkEntityList* resolved = nullptr;
    JtkEntityList* broken = nullptr;
    JtkEntityList* empty = nullptr;
    {
        JTUtilHelper registry;
        registry.AddJTEntity("car", parts[1].get(), false);
        registry.AddJTEntity("front", parts[2].get(), false);

        // The list follows the order of the ids, so car ends up at index 0 and front at index 1.
        resolved = registry.PathToJtkReference(MakeIdSet({"car", "front"}));
        ASSERT_NE(resolved, nullptr);
        ASSERT_EQ(resolved->numEntities(), 2);
        EXPECT_EQ(resolved->getEntity(0), parts[1].get());
        EXPECT_EQ(resolved->getEntity(1), parts[2].get());

        // Any id without an entity, first or later, leaves the list empty; so does no path.
        broken = registry.PathToJtkReference(MakeIdSet({"car", "gone", "front"}));
        // With the unknown id in front nothing has been resolved yet. In the broken path above,
        // car resolves before "gone" is met, and it must not stay in the list as a partial result.
        JtkEntityList* unknownFirst = registry.PathToJtkReference(MakeIdSet({"gone", "car"}));
        empty = registry.PathToJtkReference(IdSet());
        for (JtkEntityList* list : {broken, unknownFirst, empty})
        {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->numEntities(), 0);
        }

        // The registry holds the one reference; the caller gets none.
        EXPECT_EQ(JtkTesting::refCount(resolved), 1);
        EXPECT_EQ(JtkTesting::refCount(empty), 1);
        // Four calls give four lists, as the unresolved and the empty path each get one too. All
        // of them have to go when the registry ends.
        EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kEntityList), 4u);
    }
    EXPECT_FALSE(JtkTesting::isLive(resolved));
    EXPECT_FALSE(JtkTesting::isLive(broken));
    EXPECT_FALSE(JtkTesting::isLive(empty));
    EXPECT_EQ(JtkTesting::liveEntities(JtkEntity::kEntityList), 0u);
}

TEST_F(JTUtilHelperTest, AListKeptByANodeOutlivesTheRegistryByItsOwnReference)
{
    JtkEntityList* path = nullptr;
    {
        JTUtilHelper registry;
        registry.AddJTEntity("car", parts[1].get(), false);
        path = registry.PathToJtkReference(MakeIdSet({"car"}));
        // Has to be taken while the registry is alive. Its end then lowers the count from 2 to 1
        // instead of destroying the list.
        path->ref(); // as a material's occurrence reference would
    }
    ASSERT_TRUE(JtkTesting::isLive(path));
    EXPECT_EQ(JtkTesting::refCount(path), 1);
    EXPECT_EQ(path->getEntity(0), parts[1].get());
    // Gives back the last reference, so the list does not live on after the test.
    path->unref();
}

TEST_F(JTUtilHelperTest, AnAssemblyEntityListAddedAgainKeepsItsReferenceCounts)
{
    // The caller keeps a reference of its own and hands one over; adding the same list again
    // hands nothing over, so it must take nothing away.
    const JtkEntityPtr<JtkEntityList> kept(JtkEntityFactory::createEntityList(0));
    {
        JTUtilHelper registry;
        // Raises the count from 1 to 2. The first add takes over this extra reference without
        // adding one of its own, so the count is still 2 after it.
        kept->ref();
        registry.AddAssemblyEntityList(kept.get());
        // If this add gave up a reference for the duplicate, the count would drop to 1, and the
        // registry's end would destroy a list that kept still points to.
        registry.AddAssemblyEntityList(kept.get());
        registry.AddAssemblyEntityList(nullptr);
        EXPECT_EQ(JtkTesting::refCount(kept.get()), 2);
    }
    ASSERT_TRUE(JtkTesting::isLive(kept.get()));
    EXPECT_EQ(JtkTesting::refCount(kept.get()), 1);
}

TEST_F(JTUtilHelperTest, APathWithoutAListFromTheToolkitGivesNull)
{
    JTUtilHelper registry;
    registry.AddJTEntity("car", parts[1].get(), false);
    // Set after the entity is registered, so the id itself resolves and what fails is the making
    // of the list.
    JtkTesting::failCreate("createEntityList");
    // A caller has to tell two outcomes apart: null when no list could be made, and an empty list
    // when an id has no entity.
    EXPECT_EQ(registry.PathToJtkReference(MakeIdSet({"car"})), nullptr);
}

} // namespace
} // namespace ZYL
