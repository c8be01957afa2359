/*
 * Gates creation on an init level and keeps track of the objects that must be freed when a session
 * ends. init and fini move a shared atomic level, and mayCreate checks it before anything is
 * constructed, so a refused call returns null with nothing to free. Exporters, importers and
 * configurations also pass through ownForSession, which records them with the current level. fini
 * lowers the level and then has reclaimSessionOwned delete those recorded above it. init must
 * therefore come before any create call, and a session-owned pointer must not be used after the
 * fini that ends its session.
 */
#include "platform/jtk/JtkEntityFactory.h"

#include "platform/jtk/JtkCADExporter.h"
#include "platform/jtk/JtkCADImporter.h"
#include "platform/jtk/JtkCallLog.h"
#include "platform/jtk/JtkConfig.h"
#include "platform/jtk/JtkLayerManager.h"
#include "platform/jtk/JtkMemory.h"
#include "platform/jtk/JtkMessageLog.h"
#include "platform/jtk/JtkSwitchboard.h"

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A nesting depth, not a flag: after two init calls, creation still works after one fini and stops
// after the second.
std::atomic<int> g_level{0};
std::atomic<int> g_initCalls{0};
std::atomic<int> g_finiCalls{0};
// Counts only refusals caused by the level; those from the switchboard or from unsuitable
// arguments are not included.
std::atomic<int> g_refused{0};

// Whether function may create now: the toolkit must be started and the function not switched
// off by a test.
bool mayCreate(const char* function)
{
    // Asked before the level, so a function switched off by a test is refused at any level, and
    // that refusal is neither added to g_refused nor reported below as a missing init.
    if (JtkSwitchboard::refuse(function))
        return false;
    if (g_level.load() >= 1)
        return true;
    ++g_refused;
    JtkMessageLog::post(JtkMessageLog::kWarning,
                        std::string(function) + ": the toolkit is not initialised (level 0)");
    return false;
}

} // namespace

int JtkEntityFactory::init(int parasolidOption, int environmentOption, const char* path)
{
    // The arguments are used for this log entry alone; path is reduced to 1 when given and 0 when
    // null, so its text is not recorded.
    JtkCallLog::record("JtkEntityFactory::init",
                       {parasolidOption, environmentOption, path == nullptr ? 0L : 1L});
    ++g_initCalls;
    ++g_level;
    return 1;
}

int JtkEntityFactory::fini()
{
    JtkCallLog::record("JtkEntityFactory::fini");
    ++g_finiCalls;
    // The test for zero and the decrement have to be one atomic step, or two threads calling fini
    // at level 1 could both subtract and leave -1. When the exchange fails it reloads level with
    // the current value, so the loop tests for zero again before the next try.
    int level = g_level.load();
    while (level > 0 && !g_level.compare_exchange_weak(level, level - 1))
    {
    }
    // level still holds the value from before the decrement, and 0 means nothing was lowered.
    // Going from 2 to 1 calls reclaimSessionOwned(1), which frees what was made at level 2 and
    // keeps what was made at level 1.
    if (level > 0)
        reclaimSessionOwned(level - 1);
    return 1;
}

// Answers the current level, which fini lowers again; the running total of init calls is
// initCalls.
int JtkEntityFactory::initCount()
{
    return g_level.load();
}

JtkPart* JtkEntityFactory::createPart(const JtkString& name, int, int)
{
    return mayCreate("createPart") ? new JtkPart(name) : nullptr;
}

JtkAssembly* JtkEntityFactory::createAssembly(const JtkString& name, int, int)
{
    return mayCreate("createAssembly") ? new JtkAssembly(name) : nullptr;
}

JtkInstance* JtkEntityFactory::createInstance(JtkHierarchy* original, int)
{
    // The level is checked before the argument, so a null original below level 1 is counted and
    // logged as a level refusal, not as a missing node.
    if (!mayCreate("createInstance"))
        return nullptr;
    if (original == nullptr)
    {
        JtkMessageLog::post(JtkMessageLog::kWarning, "createInstance: no node to refer to");
        return nullptr;
    }
    return new JtkInstance(original);
}

JtkBrep* JtkEntityFactory::createBrep(int)
{
    return mayCreate("createBrep") ? new JtkBrep : nullptr;
}

JtkRegion* JtkEntityFactory::createRegion(int)
{
    return mayCreate("createRegion") ? new JtkRegion : nullptr;
}

JtkShell* JtkEntityFactory::createShell(int)
{
    return mayCreate("createShell") ? new JtkShell : nullptr;
}

JtkWire* JtkEntityFactory::createWire(int)
{
    return mayCreate("createWire") ? new JtkWire : nullptr;
}

JtkFace* JtkEntityFactory::createFace(int)
{
    return mayCreate("createFace") ? new JtkFace : nullptr;
}

JtkLoop* JtkEntityFactory::createLoop(int)
{
    return mayCreate("createLoop") ? new JtkLoop : nullptr;
}

JtkCoedge* JtkEntityFactory::createCoedge(int)
{
    return mayCreate("createCoedge") ? new JtkCoedge : nullptr;
}

JtkEdge* JtkEntityFactory::createEdge(int)
{
    return mayCreate("createEdge") ? new JtkEdge : nullptr;
}

JtkVertex* JtkEntityFactory::createVertex(int)
{
    return mayCreate("createVertex") ? new JtkVertex : nullptr;
}

JtkPoint* JtkEntityFactory::createPoint()
{
    return mayCreate("createPoint") ? new JtkPoint : nullptr;
}

// Both overloads ask mayCreate under the same name, so a test that switches off createPoint
// affects the two together.
JtkPoint* JtkEntityFactory::createPoint(double x, double y, double z)
{
    return mayCreate("createPoint") ? new JtkPoint(x, y, z) : nullptr;
}

namespace
{

// A NURBS curve of degree d needs at least d + 1 control points: degree 3 passes with 4 and is
// refused with 3. A negative degree is refused whatever the count, since degree -1 with 0 points
// would otherwise satisfy the second test. function only labels the warning.
bool nurbsShapeFits(const char* function, int degree, int count)
{
    if (degree >= 0 && count >= degree + 1)
        return true;
    JtkMessageLog::post(JtkMessageLog::kWarning,
                        std::string(function) + ": " + std::to_string(count) +
                            " control points cannot carry degree " + std::to_string(degree));
    return false;
}

} // namespace

JtkNURBSSurface* JtkEntityFactory::createNURBSSurface(int uDegree, int vDegree, int uCount,
                                                      int vCount)
{
    // The tests stop at the first failure, so mayCreate comes before the shape checks and at most
    // one direction is reported: if u does not fit, v is not examined.
    if (!mayCreate("createNURBSSurface") ||
        !nurbsShapeFits("createNURBSSurface", uDegree, uCount) ||
        !nurbsShapeFits("createNURBSSurface", vDegree, vCount))
        return nullptr;
    return new JtkNURBSSurface(uDegree, vDegree, uCount, vCount);
}

JtkUVCurve* JtkEntityFactory::createUVCurve(int degree, int controlPointCount)
{
    if (!mayCreate("createUVCurve") || !nurbsShapeFits("createUVCurve", degree, controlPointCount))
        return nullptr;
    return new JtkUVCurve(degree, controlPointCount);
}

JtkXYZCurve* JtkEntityFactory::createXYZCurve(int degree, int controlPointCount)
{
    if (!mayCreate("createXYZCurve") ||
        !nurbsShapeFits("createXYZCurve", degree, controlPointCount))
        return nullptr;
    return new JtkXYZCurve(degree, controlPointCount);
}

JtkLineCurve* JtkEntityFactory::createLineCurve(JtkPoint* start, JtkPoint* end)
{
    // Unlike createInstance, a null point gives null without a log message, so the caller has to
    // check the result to notice it.
    if (!mayCreate("createLineCurve") || start == nullptr || end == nullptr)
        return nullptr;
    return new JtkLineCurve(start, end);
}

JtkCircleCurve* JtkEntityFactory::createCircleCurve(JtkPoint* start, JtkPoint* end,
                                                    JtkPoint* center, double* normal)
{
    if (!mayCreate("createCircleCurve") || start == nullptr || end == nullptr ||
        center == nullptr || normal == nullptr)
        return nullptr;
    return new JtkCircleCurve(start, end, center, normal);
}

JtkEllipseCurve* JtkEntityFactory::createEllipseCurve(JtkPoint* start, JtkPoint* end,
                                                      JtkPoint* center, double majorRadius,
                                                      double minorRadius, double* normal,
                                                      double* majorAxis)
{
    // Only the pointers are checked here; both radii go to the constructor as given.
    if (!mayCreate("createEllipseCurve") || start == nullptr || end == nullptr ||
        center == nullptr || normal == nullptr || majorAxis == nullptr)
        return nullptr;
    return new JtkEllipseCurve(start, end, center, majorRadius, minorRadius, normal, majorAxis);
}

JtkPolygonSet* JtkEntityFactory::createPolygonSet(JtkShape::Binding normal,
                                                  JtkShape::Binding colour,
                                                  JtkShape::Binding texture)
{
    return mayCreate("createPolygonSet") ? new JtkPolygonSet(normal, colour, texture) : nullptr;
}

JtkTriStripSet* JtkEntityFactory::createTriStripSet(JtkShape::Binding normal,
                                                    JtkShape::Binding colour,
                                                    JtkShape::Binding texture)
{
    return mayCreate("createTriStripSet") ? new JtkTriStripSet(normal, colour, texture) : nullptr;
}

JtkLineStripSet* JtkEntityFactory::createLineStripSet(JtkShape::Binding normal,
                                                      JtkShape::Binding colour,
                                                      JtkShape::Binding texture)
{
    return mayCreate("createLineStripSet") ? new JtkLineStripSet(normal, colour, texture) : nullptr;
}

JtkPointSet* JtkEntityFactory::createPointSet(JtkShape::Binding normal, JtkShape::Binding colour,
                                              JtkShape::Binding texture)
{
    return mayCreate("createPointSet") ? new JtkPointSet(normal, colour, texture) : nullptr;
}

JtkPrimShape* JtkEntityFactory::createPrimShape(const JtkString& kindName,
                                                JtkPrimShape::Binding colour,
                                                JtkPrimShape::Binding texture)
{
    return mayCreate("createPrimShape") ? new JtkPrimShape(kindName, colour, texture) : nullptr;
}

JtkMaterial* JtkEntityFactory::createMaterial(JtkAttrib::JtkFieldInheritanceType inheritance)
{
    return mayCreate("createMaterial") ? new JtkMaterial(inheritance) : nullptr;
}

JtkXTMaterial* JtkEntityFactory::createXTMaterial()
{
    return mayCreate("createXTMaterial") ? new JtkXTMaterial : nullptr;
}

JtkTexImage* JtkEntityFactory::createTexImage()
{
    return mayCreate("createTexImage") ? new JtkTexImage : nullptr;
}

JtkTexImageDescription* JtkEntityFactory::createTexImageDescription()
{
    return mayCreate("createTexImageDescription") ? new JtkTexImageDescription : nullptr;
}

// The array parameter is really a pointer, so the compiler does not enforce the 16 elements; a
// caller that passes an array must supply them all.
JtkTransform* JtkEntityFactory::createTransform(const double elements[16])
{
    return mayCreate("createTransform") ? new JtkTransform(elements) : nullptr;
}

// The four createProperty overloads work alike: the key and value kind go to the constructor, then
// the one value member matching that kind is filled in directly. They share one name in mayCreate,
// so a test switches them off together.
JtkProperty* JtkEntityFactory::createProperty(const JtkString& key, const JtkString& text, int a,
                                              int b)
{
    if (!mayCreate("createProperty"))
        return nullptr;
    auto* p = new JtkProperty(key, JtkProperty::kText);
    p->m_text = text;
    // This overload has two trailing numbers, so the third slot is set to 0; the date overload
    // fills all three.
    p->m_trailing = {a, b, 0};
    return p;
}

JtkProperty* JtkEntityFactory::createProperty(const JtkString& key, int value, int a, int b)
{
    if (!mayCreate("createProperty"))
        return nullptr;
    auto* p = new JtkProperty(key, JtkProperty::kInt);
    p->m_int = value;
    p->m_trailing = {a, b, 0};
    return p;
}

// Pass a real float, such as 2.5f: a plain double converts equally well to int and to float, which
// makes the call ambiguous and stops it compiling.
JtkProperty* JtkEntityFactory::createProperty(const JtkString& key, float value, int a, int b)
{
    if (!mayCreate("createProperty"))
        return nullptr;
    auto* p = new JtkProperty(key, JtkProperty::kFloat);
    p->m_float = value;
    p->m_trailing = {a, b, 0};
    return p;
}

JtkProperty* JtkEntityFactory::createProperty(const JtkString& key, int16_t year, int16_t month,
                                              int16_t day, int16_t hour, int16_t minute,
                                              int16_t second, int a, int b, int c)
{
    if (!mayCreate("createProperty"))
        return nullptr;
    auto* p = new JtkProperty(key, JtkProperty::kDate);
    // The parts are stored as given with no range check here, so December has to arrive as month
    // 11.
    p->m_date = {year, month, day, hour, minute, second};
    p->m_trailing = {a, b, c};
    return p;
}

JtkEntityList* JtkEntityFactory::createEntityList(int)
{
    return mayCreate("createEntityList") ? new JtkEntityList : nullptr;
}

JtkPMIEntity* JtkEntityFactory::createPMI(JtkEntity::TypeID type, JtkUnitHierarchy* node)
{
    if (!mayCreate("createPMI"))
        return nullptr;
    // Checked before make, so that no entity is created that would have no node to keep it.
    if (node == nullptr)
    {
        JtkMessageLog::post(JtkMessageLog::kWarning, "createPMI: no node to attach to");
        return nullptr;
    }
    // make decides which types are concrete PMI types; its null answer is turned into a warning
    // with the rejected number.
    JtkPMIEntity* pmi = JtkPMIEntity::make(type);
    if (pmi == nullptr)
    {
        JtkMessageLog::post(JtkMessageLog::kWarning,
                            "createPMI: not a PMI type: " + std::to_string(type));
        return nullptr;
    }
    node->addPMI(pmi);
    return pmi;
}

namespace
{
JtkCADExporter* g_lastExporter = nullptr; // test seam: the exporter made last

// The exporters, importers and configurations the toolkit owns, each with the level it was made
// at. A host makes one per output stream or import, so keeping them until the process ends would
// grow without bound; they go when their session does.
struct SessionOwned
{
    // Guards entities, which both ownForSession and reclaimSessionOwned change.
    std::mutex mutex;
    std::vector<std::pair<JtkEntity*, int>> entities;
};

SessionOwned& sessionOwned()
{
    // Allocated once and deliberately not deleted, so the list stays usable while other static
    // objects are being destroyed at exit.
    static SessionOwned* owned = new SessionOwned;
    return *owned;
}

// Records entity with the level in force now and returns it with its own type, so a create
// function can wrap its new expression. An exporter made at level 2 is stored with 2 and goes when
// fini brings the level to 1; one made at level 1 stays until level 0.
template <class T> T* ownForSession(T* entity)
{
    if (entity == nullptr)
        return nullptr;
    SessionOwned& owned = sessionOwned();
    std::lock_guard<std::mutex> lock(owned.mutex);
    owned.entities.emplace_back(entity, g_level.load());
    return entity;
}
} // namespace

void JtkEntityFactory::reclaimSessionOwned(int level)
{
    // Ended entries are collected under the lock and deleted after it is released. The mutex is
    // not recursive, so a destructor that came back to this list while the lock was held would
    // deadlock.
    std::vector<JtkEntity*> ended;
    {
        SessionOwned& owned = sessionOwned();
        std::lock_guard<std::mutex> lock(owned.mutex);
        // Compacts the list in place: kept marks the next slot to fill and never passes the entry
        // being read. With recorded levels 1, 2, 1 and level 1, the third entry moves to the
        // second slot and the erase drops the last one.
        auto kept = owned.entities.begin();
        for (const auto& entry : owned.entities)
        {
            if (entry.second > level)
                ended.push_back(entry.first);
            else
                *kept++ = entry;
        }
        owned.entities.erase(kept, owned.entities.end());
    }
    for (JtkEntity* entity : ended)
    {
        // Cleared before the delete so that lastCADExporter does not hand out a pointer to a freed
        // exporter.
        if (entity == g_lastExporter)
            g_lastExporter = nullptr;
        // An entity may have been deleted by other means since it was recorded; isLive only
        // compares the pointer, so asking is allowed even then, and a second delete is avoided.
        // The virtual destructor lets the base pointer delete the real type.
        if (JtkEntity::isLive(entity))
            delete entity;
    }
}

JtkCADExporter* JtkEntityFactory::createCADExporter()
{
    if (!mayCreate("createCADExporter"))
        return nullptr;
    // The session list owns the exporter; the caller must not delete it or keep the pointer beyond
    // the session.
    g_lastExporter = ownForSession(new JtkCADExporter);
    return g_lastExporter;
}

JtkCADExporter* JtkEntityFactory::lastCADExporter()
{
    return g_lastExporter;
}

JtkCADImporter* JtkEntityFactory::createCADImporter()
{
    return mayCreate("createCADImporter") ? ownForSession(new JtkCADImporter) : nullptr;
}

JtkConfig* JtkEntityFactory::createConfig()
{
    return mayCreate("createConfig") ? ownForSession(new JtkConfig) : nullptr;
}

JtkLayerManager* JtkEntityFactory::getLayerManager()
{
    if (!mayCreate("getLayerManager"))
        return nullptr;
    // The manager is not entered in the session list, so fini does not free it as it does a
    // configuration.
    return JtkLayerManager::instance();
}

int JtkEntityFactory::deleteMemory(void* buffer)
{
    return JtkMemory::release(buffer) ? 1 : 0;
}

int JtkEntityFactory::initCalls()
{
    return g_initCalls.load();
}

int JtkEntityFactory::finiCalls()
{
    return g_finiCalls.load();
}

int JtkEntityFactory::refusedBelowLevelOne()
{
    return g_refused.load();
}

// Resets the counters only: nothing is reclaimed, and session entries keep their recorded levels.
// Creation is refused again until the next init.
void JtkEntityFactory::resetLifecycle()
{
    g_level = 0;
    g_initCalls = 0;
    g_finiCalls = 0;
    g_refused = 0;
}
