// TypesafeId and the typed child ids: the id of a child object, typed by the kind of parent
// that lists it, so that a part's child id cannot be mistaken for an assembly's.
//
// TypesafeId::Id() gives the child's host id. The ids are plain values: copy them freely.
#pragma once

#include "platform/host/UTF8String.h"

namespace ZYL
{

class IObject;

class TypesafeId
{
public:
    const UTF8String& Id() const { return id_; }
    bool IsEmpty() const { return id_.IsEmpty(); }

    friend bool operator==(const TypesafeId& a, const TypesafeId& b) { return a.id_ == b.id_; }
    friend bool operator!=(const TypesafeId& a, const TypesafeId& b) { return !(a == b); }

protected:
    TypesafeId() = default;
    explicit TypesafeId(const UTF8String& id) : id_(id) {}

    // The id of object; empty for null.
    static UTF8String IdOf(const IObject* object);

private:
    UTF8String id_;
};

// A child of a part: a body, mesh, curve, point, sketch, work feature...
class PartChildId : public TypesafeId
{
public:
    PartChildId() = default;
    explicit PartChildId(const UTF8String& id) : TypesafeId(id) {}
};

// A child of an assembly: an instance.
class AssemblyChildId : public TypesafeId
{
public:
    AssemblyChildId() = default;
    explicit AssemblyChildId(const UTF8String& id) : TypesafeId(id) {}
};

// The component (part or assembly) that an instance places.
class InstanceChildId : public TypesafeId
{
public:
    InstanceChildId() = default;
    explicit InstanceChildId(const UTF8String& id) : TypesafeId(id) {}
};

// A member of a geometric set.
class GeometricSetChildId : public TypesafeId
{
public:
    GeometricSetChildId() = default;
    explicit GeometricSetChildId(const UTF8String& id) : TypesafeId(id) {}
    // The id of object (empty for null).
    static GeometricSetChildId Create(IObject* object) { return GeometricSetChildId(IdOf(object)); }
};

// A member of an extension geometry.
class ExtensionGeometryChildId : public TypesafeId
{
public:
    ExtensionGeometryChildId() = default;
    explicit ExtensionGeometryChildId(const UTF8String& id) : TypesafeId(id) {}
    // The id of object (empty for null).
    static ExtensionGeometryChildId Create(IObject* object)
    {
        return ExtensionGeometryChildId(IdOf(object));
    }
};

} // namespace ZYL
