// JtkEntityFactory: starts and stops the toolkit, makes every entity, and takes back the memory
// the toolkit hands out.
//
// Level: init raises the level by one and fini lowers it (never below 0). Creation works only
// at level 1 or more; below it every create... answers null and the refusal is logged. The level
// does not decide how long reference-counted entities live: they live by their reference counts,
// and whatever is still alive when the process ends is freed then. The toolkit-owned exporters,
// importers and configurations belong to the session they were made in and go when it ends.
//
// Every create... answers a new, unreferenced entity or null (also when a test switched the
// function off, see JtkTesting). The id arguments are kept for the calling convention only.
#pragma once

#include "platform/jtk/JtkAssembly.h"
#include "platform/jtk/JtkBrep.h"
#include "platform/jtk/JtkCircleCurve.h"
#include "platform/jtk/JtkEllipseCurve.h"
#include "platform/jtk/JtkEntityList.h"
#include "platform/jtk/JtkFace.h"
#include "platform/jtk/JtkInstance.h"
#include "platform/jtk/JtkLineCurve.h"
#include "platform/jtk/JtkLineStripSet.h"
#include "platform/jtk/JtkMaterial.h"
#include "platform/jtk/JtkPMIAnnotation.h"
#include "platform/jtk/JtkPMIModelView.h"
#include "platform/jtk/JtkPMIReferenceGeometry.h"
#include "platform/jtk/JtkPart.h"
#include "platform/jtk/JtkPointSet.h"
#include "platform/jtk/JtkPolygonSet.h"
#include "platform/jtk/JtkPrimShape.h"
#include "platform/jtk/JtkProperty.h"
#include "platform/jtk/JtkTexImage.h"
#include "platform/jtk/JtkTransform.h"
#include "platform/jtk/JtkTriStripSet.h"
#include "platform/jtk/JtkXTMaterial.h"

#include <cstdint>

class JtkCADExporter;
class JtkCADImporter;
class JtkConfig;
class JtkLayerManager;

class JtkEntityFactory
{
public:
    // Lifecycle. init returns 1; fini returns 1 (at level 0 it changes nothing).
    static int init(int parasolidOption = 1, int environmentOption = 0, const char* path = nullptr);
    static int fini();
    static int initCount();

    // Nodes.
    static JtkPart* createPart(const JtkString& name, int flags = 0, int id = -1);
    static JtkAssembly* createAssembly(const JtkString& name, int flags = 0, int id = -1);
    static JtkInstance* createInstance(JtkHierarchy* original, int id = -1);

    // B-rep.
    static JtkBrep* createBrep(int id = -1);
    static JtkRegion* createRegion(int id = -1);
    static JtkShell* createShell(int id = -1);
    static JtkWire* createWire(int id = -1);
    static JtkFace* createFace(int id = -1);
    static JtkLoop* createLoop(int id = -1);
    static JtkCoedge* createCoedge(int id = -1);
    static JtkEdge* createEdge(int id = -1);
    static JtkVertex* createVertex(int id = -1);
    // A point at the origin, or at (x, y, z).
    static JtkPoint* createPoint();
    static JtkPoint* createPoint(double x, double y, double z);
    // NURBS geometry of the given degrees and control point counts (null for a degree below 0
    // or fewer control points than degree + 1); knots and control points are set afterwards.
    static JtkNURBSSurface* createNURBSSurface(int uDegree, int vDegree, int uCount, int vCount);
    static JtkUVCurve* createUVCurve(int degree, int controlPointCount);
    static JtkXYZCurve* createXYZCurve(int degree, int controlPointCount);
    // Analytic curves through the given points, which they keep (null for a null point or
    // vector); the vectors are copied.
    static JtkLineCurve* createLineCurve(JtkPoint* start, JtkPoint* end);
    static JtkCircleCurve* createCircleCurve(JtkPoint* start, JtkPoint* end, JtkPoint* center,
                                             double* normal);
    static JtkEllipseCurve* createEllipseCurve(JtkPoint* start, JtkPoint* end, JtkPoint* center,
                                               double majorRadius, double minorRadius,
                                               double* normal, double* majorAxis);

    // Shapes, with their normal, colour and texture bindings (0 none, 1 per vertex).
    static JtkPolygonSet* createPolygonSet(JtkShape::Binding normal, JtkShape::Binding colour,
                                           JtkShape::Binding texture);
    static JtkTriStripSet* createTriStripSet(JtkShape::Binding normal, JtkShape::Binding colour,
                                             JtkShape::Binding texture);
    static JtkLineStripSet* createLineStripSet(JtkShape::Binding normal = 0,
                                               JtkShape::Binding colour = 0,
                                               JtkShape::Binding texture = 0);
    static JtkPointSet* createPointSet(JtkShape::Binding normal = 0, JtkShape::Binding colour = 0,
                                       JtkShape::Binding texture = 0);
    static JtkPrimShape* createPrimShape(const JtkString& kindName, JtkPrimShape::Binding colour,
                                         JtkPrimShape::Binding texture);

    // Attributes and values.
    static JtkMaterial* createMaterial(JtkAttrib::JtkFieldInheritanceType inheritance = 1);
    static JtkXTMaterial* createXTMaterial();
    static JtkTexImage* createTexImage();
    static JtkTexImageDescription* createTexImageDescription();
    // 16 doubles, column-major; null gives the identity.
    static JtkTransform* createTransform(const double elements[16]);

    static JtkProperty* createProperty(const JtkString& key, const JtkString& text, int a = 1,
                                       int b = 1);
    static JtkProperty* createProperty(const JtkString& key, int value, int a = 1, int b = 1);
    static JtkProperty* createProperty(const JtkString& key, float value, int a = 1, int b = 1);
    // Month 0-11.
    static JtkProperty* createProperty(const JtkString& key, int16_t year, int16_t month,
                                       int16_t day, int16_t hour, int16_t minute, int16_t second,
                                       int a = 1, int b = 1, int c = 0);

    static JtkEntityList* createEntityList(int flags = 0);

    // A new PMI entity of a concrete PMI type (100, 103, 104, 105, 112, 124, 130, 131, 132),
    // attached to node (which keeps it); null for a null node or any other type.
    static JtkPMIEntity* createPMI(JtkEntity::TypeID type, JtkUnitHierarchy* node);

    // Toolkit-owned objects (not reference counted): released by the fini that ends the session
    // they were made in (the level falls below the one they were made at).
    static JtkCADExporter* createCADExporter();
    static JtkCADImporter* createCADImporter();
    static JtkConfig* createConfig();
    static JtkLayerManager* getLayerManager();

    // Takes back memory the toolkit handed out. Null is ignored; a pointer the toolkit did not
    // hand out, or one already released, is reported and left alone. Returns 1 when released.
    static int deleteMemory(void* buffer);

    // Test seams: init and fini calls since the last reset, the init arguments, and the number
    // of creations refused because the toolkit was not started.
    static int initCalls();
    static int finiCalls();
    static int refusedBelowLevelOne();
    static void resetLifecycle();
    // The exporter createCADExporter made last, or null (also once its session has ended).
    static JtkCADExporter* lastCADExporter();

private:
    // Frees the toolkit-owned objects made above level.
    static void reclaimSessionOwned(int level);
};
