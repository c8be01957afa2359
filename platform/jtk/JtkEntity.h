// JtkEntity: the root of every toolkit entity, with its type id and its place in the type tree.
//
// Type tree (numbers the library relies on are kept; the others are ours). isOfSubType(t) holds
// for an entity of type t itself and for every type below t.
//
//   1 JtkEntity
//   +- 2 JtkRefCounted (reference counted; everything a parent or the library keeps)
//   |  +- 3 JtkHierarchy            +- 4 JtkUnitHierarchy +- 35 JtkPart
//   |  |                            |                     +- 36 JtkAssembly
//   |  |                            +- 37 JtkInstance
//   |  +- 5 JtkTopology: 39 JtkRegion, 12 JtkWire, 7 JtkShell, 8 face, 9 loop, 10 coedge,
//   |  |                 11 edge, 13 vertex
//   |  +- 6 JtkBrep, 14 point, 15 curve (16 XYZ, 17 UV, 18 line, 19 circle, 20 ellipse),
//   |  |  25 NURBS surface
//   |  +- 57 JtkShape: 21 JtkTriStripSet, 22 JtkPointSet, 23 JtkLineStripSet, 24 JtkPolygonSet
//   |  +- 26 JtkPrimShape
//   |  +- 27 JtkAttrib: 28 JtkMaterial, 29 JtkXTMaterial, 30 JtkTransform, 31 JtkTexImage
//   |  +- 32 JtkTexImageDescription, 33 JtkProperty, 34 JtkLayer, 38 JtkEntityList
//   |  +- 93 PMI entity +- 94 visual entity +- 96 annotation: 100 dimension, 103 tolerance,
//   |                   |                   |   104 datum, 105 datum target, 112 note
//   |                   |                   +- 129 reference geometry: 130 point, 131 axis,
//   |                   |                       132 plane
//   |                   +- 124 model view
//   +- not reference counted, owned by the toolkit until the process ends:
//      40 JtkLayerManager, 41 JtkCADExporter, 42 JtkCADImporter, 43 JtkConfig
//
// The B-rep geometry and PMI numbers are reserved here; their classes live in their own
// headers. Every entity is entered in the toolkit's registry of live entities when it is made
// and leaves it when it is deleted; what is still alive when the process ends is freed then.
#pragma once

#include "platform/jtk/JtkString.h"

class JtkEntity
{
public:
    using TypeID = int;

    enum : int
    {
        kEntity = 1,
        kRefCounted = 2,
        kHierarchy = 3,
        kUnitHierarchy = 4,
        kTopology = 5,
        kBrep = 6,
        kShell = 7,
        kFace = 8,
        kLoop = 9,
        kCoedge = 10,
        kEdge = 11,
        kWire = 12,
        kVertex = 13,
        kPoint = 14,
        kCurve = 15,
        kXYZCurve = 16,
        kUVCurve = 17,
        kLineCurve = 18,
        kCircleCurve = 19,
        kEllipseCurve = 20,
        kTriStripSet = 21,
        kPointSet = 22,
        kLineStripSet = 23,
        kPolygonSet = 24,
        kNURBSSurface = 25,
        kPrimShape = 26,
        kAttrib = 27,
        kMaterial = 28,
        kXTMaterial = 29,
        kTransform = 30,
        kTexImage = 31,
        kTexImageDescription = 32,
        kProperty = 33,
        kLayer = 34,
        kPart = 35,
        kAssembly = 36,
        kInstance = 37,
        kEntityList = 38,
        kRegion = 39,
        kLayerManager = 40,
        kCADExporter = 41,
        kCADImporter = 42,
        kConfig = 43,
        kShape = 57,
        kPMIEntity = 93,
        kPMIVisualEntity = 94,
        kPMIAnnotation = 96,
        kPMIDimension = 100,
        kPMIGeometricTolerance = 103,
        kPMIDatum = 104,
        kPMIDatumTarget = 105,
        kPMINote = 112,
        kPMIModelView = 124,
        kPMIReferenceGeometry = 129,
        kPMIReferencePoint = 130,
        kPMIReferenceAxis = 131,
        kPMIReferencePlane = 132
    };

    virtual ~JtkEntity();
    JtkEntity(const JtkEntity&) = delete;
    JtkEntity& operator=(const JtkEntity&) = delete;

    virtual TypeID typeID() const = 0;
    // 1 when the entity's type is exactly id, else 0.
    int isOfType(TypeID id) const { return typeID() == id ? 1 : 0; }
    // 1 when the entity's type is id or lies below id in the type tree, else 0.
    int isOfSubType(TypeID id) const { return isSubTypeOf(typeID(), id) ? 1 : 0; }
    virtual JtkString typeIDName() const;
    // A process-wide allocation number, distinct per entity and fixed for its life.
    long allocIndex() const { return m_allocIndex; }

    // The type tree itself: the parent of a type (0 for the root or an unknown number), whether
    // type lies at or below ancestor, and the name of a type.
    static TypeID parentType(TypeID type);
    static bool isSubTypeOf(TypeID type, TypeID ancestor);
    static const char* typeName(TypeID type);

    // Whether entity is a live toolkit entity (safe on a dangling pointer: only compared).
    static bool isLive(const JtkEntity* entity);
    static size_t liveCount();
    static size_t liveCount(TypeID subType);

protected:
    JtkEntity();

private:
    long m_allocIndex;
};

// The reference-counted kind (type 2). A new entity starts unreferenced; whoever keeps it takes a
// reference; the unref that takes the count to zero deletes it.
class JtkRefCounted : public JtkEntity
{
public:
    TypeID typeID() const override { return kRefCounted; }

    void ref();
    void unref();
    // Drops one reference without deleting at zero: for code that built an entity under a held
    // reference and hands it over as new (unreferenced).
    void unrefNoDelete();
    int refCount() const { return m_refCount; }

protected:
    JtkRefCounted() = default;

private:
    int m_refCount = 0;
};

// Takes and releases one reference on entity when it is reference counted; anything else is
// left alone. Release ignores entities that are no longer alive (after the toolkit reclaimed
// them at process exit).
void JtkAcquireReference(JtkEntity* entity);
void JtkReleaseReference(JtkEntity* entity);
